// controlsChange: the control-type choice inside the gameplay scene (the dashboard's control
// button calls it): touch buttons or the steering wheel, saved as "MobileControl".
#pragma once

#include <optional>

#include "platform/core/behaviour.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

class controlsChange : public Behaviour {
public:
    static constexpr const char* kTypeName = "controlsChange";

    static Ref<controlsChange> instance;  // the one of the running scene

    static void describe(Describe<controlsChange>& d);

    void TButtons();  // "MobileControl" = 0, touch-screen mode
    void Steering();  // "MobileControl" = 1, steering-wheel mode

    // Shared with MainMenu's Touch and Steering.
    static void chooseTouch(Engine& e);
    static void chooseSteering(Engine& e);

    // The mode chosen for the whole game on this engine, if any: it holds for every bus driven
    // afterwards, across scene changes. The bus being driven switches at once.
    static void setGameMode(Engine& e, Vehicle::ControlMode mode);
    static std::optional<Vehicle::ControlMode> gameMode(Engine& e);

    void start() override;
};

}  // namespace wf
