// The device choices the menu makes that no platform module holds yet: the graphics quality level
// and the vehicle package's mobile control mode. One per engine; the renderer and the bus read
// them from here.
#pragma once

#include "platform/core/engine.h"

namespace wf {

enum class MobileControlMode { TouchScreen, Gyro, SteeringWheel, Joystick };

class MenuSettings : public EngineModule {
public:
    static MenuSettings& of(Engine& e);  // created on first use

    int qualityLevel = -1;  // index into the quality levels; -1 until the menu picks one
    MobileControlMode controlMode = MobileControlMode::TouchScreen;
};

// The quality level for the device's memory: up to 2048 MB level 2, up to 4096 MB level 4,
// above that level 3.
int qualityLevelForMemory(int memoryMB);

}  // namespace wf
