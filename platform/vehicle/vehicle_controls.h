// VehicleControls: the driving controls. Sits on the object that holds the on-screen pedals,
// arrows and steering wheel; while that object is shown it drives the active vehicle every
// frame, and when it is hidden it lets go of everything.
//
// What it feeds: throttle = the larger of the "throttle" axis and the accelerate pedal held;
// brake likewise; handbrake from the "handbrake" button or axis or its on-screen button; steer =
// the "steer" axis plus, in touch-button mode, the right arrow minus the left one, or in
// steering-wheel mode the wheel's turn. A press of the "engine" button switches the engine on
// or off. The group of controls for the current mode is shown, the other hidden.
//
// The control mode comes from the vehicle (Vehicle.controlMode) unless a mode has been chosen
// for the whole game with setPreferredMode (the menu's control setting); that choice holds for
// every bus driven afterwards, across scene changes, until changed again.
// While the autopilot drives, the controls feed nothing (they still show their mode).
//
// Reverse as players expect it: at a standstill, holding the brake for kShiftHoldSeconds puts
// the bus in reverse, and from then on the brake pedal drives it backwards and the throttle
// brakes; the throttle at a standstill puts it back in drive at once. A gear chosen outright
// (the dashboard's gear control, Vehicle.drive/reverse) keeps the pedals as they are.
#pragma once

#include <optional>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

// The steering wheel: a Slider from -1 (full left) to +1 (full right). The pointer's distance
// from the control's middle sets the turn, so dragging sideways across it steers (the frontend
// drives sliders by the pointer's x). Let go, it turns back to the middle at returnSpeed.
class SteeringWheel : public Slider {
  public:
    static constexpr const char* kTypeName = "SteeringWheel";
    float returnSpeed = 2.5f;  // turn units per second back to the middle when released
    static void describe(Describe<SteeringWheel>& d) {
        d.base<Slider>();
        d.field("returnSpeed", &SteeringWheel::returnSpeed);
    }
    SteeringWheel() {
        minValue = -1;
        maxValue = 1;
        value = 0;
    }
    float turn() const { return value; }  // -1..1
    void update() override;
    void onDisable() override;
};

class VehicleControls : public Behaviour {
  public:
    static constexpr const char* kTypeName = "VehicleControls";

    Ref<Selectable> accelerate;  // pedals, in both modes
    Ref<Selectable> brake;
    Ref<Selectable> handbrake;  // optional
    Ref<Selectable> left;       // touch-button mode
    Ref<Selectable> right;
    Ref<SteeringWheel> wheel;     // steering-wheel mode
    Ref<SceneObject> touchGroup;  // shown in touch-button mode (the arrows)
    Ref<SceneObject> wheelGroup;  // shown in steering-wheel mode (the wheel)
    // The "engine" button switches the engine here; off where a dashboard button owns it.
    bool engineKey = true;

    static void describe(Describe<VehicleControls>& d);

    // The game-wide control mode, e.g. from the menu's setting.
    static void setPreferredMode(Engine& engine, Vehicle::ControlMode mode);
    static std::optional<Vehicle::ControlMode> preferredMode(Engine& engine);
    // Handlers for a settings button: choose the mode for the game and apply it now.
    void useTouchButtons();
    void useSteeringWheel();

    // The mode the controls follow now (the preferred one, else the active vehicle's).
    Vehicle::ControlMode mode() const;

    void onEnable() override;
    void update() override;
    void onDisable() override;

  private:
    void applyMode(Vehicle* v);
    void pedalGear(Vehicle& v, float& throttle, float& brakeAxis);
    void showGroups(Vehicle::ControlMode m);
    Ref<Vehicle> fed_;  // the vehicle this fed last, to let go of it when hidden
    // Held-pedal time at a standstill, and whether the current reverse came from the brake.
    float brakeHeld_ = 0, throttleHeld_ = 0;
    bool pedalReverse_ = false;

  public:
    static constexpr float kShiftHoldSeconds = 0.5f;
};

}  // namespace wf
