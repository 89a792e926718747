// controlsChange: the control-type choice inside the gameplay scene (the dashboard's control
// button calls it): touch buttons or the steering wheel, saved as "MobileControl".
#pragma once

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

    // Shared with MainMenu's Touch and Steering. The choice is the vehicle package's game-wide
    // control mode: it holds for every bus driven afterwards, across scene changes, and the bus
    // being driven switches at once.
    static void chooseTouch(Engine& e);
    static void chooseSteering(Engine& e);
    static void choose(Engine& e, Vehicle::ControlMode mode);

    void start() override;
};

}  // namespace wf
