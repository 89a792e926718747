// VehicleControls: input sources into the active vehicle's axes; SteeringWheel's return.
#include "platform/vehicle/vehicle_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/vehicle/autopilot.h"

namespace wf {

namespace {

// The game-wide control mode, kept by the engine so it outlives scene changes.
struct ControlSetting : EngineModule {
    // Stays empty until setPreferredMode() fills it. An empty mode reads the same as a missing
    // module, and mode() then asks the active vehicle.
    std::optional<Vehicle::ControlMode> mode;
};

// A missing control, or one that is hidden or disabled while still marked pressed, counts as not
// held.
bool held(const Ref<Selectable>& s) {
    return s && s->pressed() && s->isActiveAndEnabled();
}

void letGo(const Ref<Selectable>& s) {
    if (s && s->pressed()) s->pointerUp();
}

}  // namespace

// Runs the spring only while nobody holds the wheel. At the default returnSpeed of 2.5, a wheel
// let go at 1 is back at 0 after 0.4 seconds.
void SteeringWheel::update() {
    if (pressed() || value == 0) return;
    // A negative returnSpeed counts as 0, so the wheel stays where it was left instead of winding
    // further out.
    float step = std::max(returnSpeed, 0.0f) * float(engine().clock().deltaTime());
    // Stopping at 0 from either side keeps a long frame from carrying the wheel past the middle,
    // where it would swing back and forth.
    float next = value > 0 ? std::max(0.0f, value - step) : std::min(0.0f, value + step);
    // Straight to the value: a wheel springing back is not the player's choice, so no bindings.
    value = next;
}

// Centres at once instead of at returnSpeed, so a wheel hidden in mid-turn does not steer when it
// is shown again. The pointer is released first, which leaves the zero as the last word on value.
void SteeringWheel::onDisable() {
    if (pressed()) pointerUp();
    value = 0;
}

void VehicleControls::describe(Describe<VehicleControls>& d) {
    d.field("accelerate", &VehicleControls::accelerate)
        .field("brake", &VehicleControls::brake)
        .field("handbrake", &VehicleControls::handbrake)
        .field("left", &VehicleControls::left)
        .field("right", &VehicleControls::right)
        .field("wheel", &VehicleControls::wheel)
        .field("touchGroup", &VehicleControls::touchGroup)
        .field("wheelGroup", &VehicleControls::wheelGroup)
        .field("engineKey", &VehicleControls::engineKey)
        .handler("useTouchButtons", &VehicleControls::useTouchButtons)
        .handler("useSteeringWheel", &VehicleControls::useSteeringWheel);
}

void VehicleControls::setPreferredMode(Engine& engine, Vehicle::ControlMode mode) {
    auto* s = engine.module<ControlSetting>();
    if (!s) s = &engine.addModule(std::make_unique<ControlSetting>());
    s->mode = mode;
}

std::optional<Vehicle::ControlMode> VehicleControls::preferredMode(Engine& engine) {
    auto* s = engine.module<ControlSetting>();
    return s ? s->mode : std::nullopt;
}

void VehicleControls::useTouchButtons() {
    setPreferredMode(engine(), Vehicle::ControlMode::TouchButtons);
    applyMode(Vehicle::active(engine()));
}

void VehicleControls::useSteeringWheel() {
    setPreferredMode(engine(), Vehicle::ControlMode::SteeringWheel);
    applyMode(Vehicle::active(engine()));
}

Vehicle::ControlMode VehicleControls::mode() const {
    if (auto m = preferredMode(engine())) return *m;
    if (Vehicle* v = Vehicle::active(engine())) return v->mode();
    return Vehicle::ControlMode::TouchButtons;
}

// Takes a null vehicle too: the groups are still shown for the mode. Running this every frame lets
// a bus that becomes active later pick up the game-wide choice.
void VehicleControls::applyMode(Vehicle* v) {
    Vehicle::ControlMode m = mode();
    if (v && v->mode() != m) v->setControlMode(m);
    showGroups(m);
}

void VehicleControls::showGroups(Vehicle::ControlMode m) {
    bool wheelMode = m == Vehicle::ControlMode::SteeringWheel;
    // The arrows are in the wrong state exactly when their active flag equals wheelMode, for
    // instance both true. setActive() is called only then, not every frame.
    if (touchGroup && touchGroup->activeSelf() == wheelMode) touchGroup->setActive(!wheelMode);
    if (wheelGroup && wheelGroup->activeSelf() != wheelMode) wheelGroup->setActive(wheelMode);
}

void VehicleControls::onEnable() {
    applyMode(Vehicle::active(engine()));
}

void VehicleControls::update() {
    Vehicle* v = Vehicle::active(engine());
    // Comes before both early returns, so the right group shows even with no bus or with the
    // autopilot driving.
    applyMode(v);
    if (!v) return;
    // Leaving here keeps the controls from overwriting the pedals and steering the autopilot has
    // set.
    if (Autopilot* ap = Autopilot::find(engine()); ap && ap->engaged()) return;

    Input& in = Input::of(engine());
    float throttle = std::max(in.axis("throttle"), held(accelerate) ? 1.0f : 0.0f);
    float brakeAxis = std::max(in.axis("brake"), held(brake) ? 1.0f : 0.0f);
    float hand = std::max(
        {in.axis("handbrake"), in.held("handbrake") ? 1.0f : 0.0f, held(handbrake) ? 1.0f : 0.0f});
    float steer = in.axis("steer");
    if (v->mode() == Vehicle::ControlMode::SteeringWheel) {
        if (wheel && wheel->isActiveAndEnabled()) steer += wheel->turn();
    } else {
        // Both arrows held together cancel out to 0.
        steer += (held(right) ? 1.0f : 0.0f) - (held(left) ? 1.0f : 0.0f);
    }
    // Must run before the setters: it may shift gear and swap the two values in place.
    pedalGear(*v, throttle, brakeAxis);
    v->setThrottle(throttle);
    v->setBrake(brakeAxis);
    v->setHandbrake(hand);
    // The sources add up, so a full right axis with the right arrow held gives 2 and is cut to 1.
    v->setSteer(std::clamp(steer, -1.0f, 1.0f));
    if (engineKey && in.pressedThisFrame("engine")) {
        if (v->engineOn)
            v->stopEngine();
        else
            v->startEngine();
    }
    fed_.reset(v);
}

void VehicleControls::pedalGear(Vehicle& v, float& throttle, float& brakeAxis) {
    if (v.gear > 0) pedalReverse_ = false;  // drive chosen, by the pedals or outright
    const float dt = float(engine().clock().deltaTime());
    const bool still = std::abs(v.forwardSpeedKmh()) < 1.0f;
    // In a pedal-chosen reverse the pedals swap roles, so "the brake key" keeps meaning "back".
    if (pedalReverse_) std::swap(throttle, brakeAxis);
    // After the swap above, throttle carries the brake pedal's value. With the brake key fully
    // down in a pedal-chosen reverse, throttle is 1 and brakeAxis 0, so back is still 1.
    float back = pedalReverse_ ? throttle : brakeAxis;   // the pedal that asks for reverse
    float ahead = pedalReverse_ ? brakeAxis : throttle;  // the one that asks for drive
    // Any frame with the bus moving, the pedal at half or less, or the other pedal touched sets
    // the time back to 0, so the hold has to be unbroken.
    brakeHeld_ = still && back > 0.5f && ahead < 0.05f ? brakeHeld_ + dt : 0;
    throttleHeld_ = still && ahead > 0.5f && back < 0.05f ? throttleHeld_ + dt : 0;
    if (v.gear > 0 && brakeHeld_ >= kShiftHoldSeconds) {
        v.reverseGear();
        pedalReverse_ = true;
        // Swapped in the same frame as the shift, so the pedal already held starts driving
        // backwards instead of braking for one more frame.
        std::swap(throttle, brakeAxis);
        brakeHeld_ = 0;
    } else if (v.gear < 0 && pedalReverse_ && throttleHeld_ > 0) {
        // Forward again at once: waiting here would hold the bus at every stop.
        v.driveGear();
        pedalReverse_ = false;
        std::swap(throttle, brakeAxis);
        throttleHeld_ = 0;
    }
}

void VehicleControls::onDisable() {
    // A finger still on a pedal when the controls go away must not be pressing it on return.
    for (auto* s : {&accelerate, &brake, &handbrake, &left, &right}) letGo(*s);
    // While the autopilot is engaged the inputs are its own, and zeroing them here would disturb
    // its driving.
    Autopilot* ap = Autopilot::find(engine());
    // Uses the vehicle last fed, not the active one, which may have changed since.
    if (Vehicle* v = fed_.get(); v && !(ap && ap->engaged())) {
        v->setThrottle(0);
        v->setBrake(0);
        v->setHandbrake(0);
        v->setSteer(0);
    }
    fed_.reset();
}

}  // namespace wf
