// The control-type choice.
#include "game/menu/controls_change.h"

#include "game/level/saved_keys.h"
#include "platform/core/engine.h"
#include "platform/store/pref_store.h"
#include "platform/vehicle/vehicle_controls.h"

namespace wf {

// Applies a choice of control type in three places: the saved key, the preferred mode and the
// vehicle being driven. The button handlers and the static calls from other classes all end in
// choose, which takes the engine and so needs no instance.
Ref<controlsChange> controlsChange::instance;

void controlsChange::describe(Describe<controlsChange>& d) {
    d.handler("TButtons", &controlsChange::TButtons).handler("Steering", &controlsChange::Steering);
}

void controlsChange::start() {
    instance.reset(this);
}

void controlsChange::choose(Engine& e, Vehicle::ControlMode mode) {
    // The enum's number itself is saved, and GameSettings::applySaved reads 1 as the steering
    // wheel, so renumbering the modes would change the meaning of existing saves.
    e.prefs().setInt(keys::MobileControl, int(mode));
    VehicleControls::setPreferredMode(e, mode);
    if (Vehicle* v = Vehicle::active(e)) v->setControlMode(mode);
}

void controlsChange::chooseTouch(Engine& e) {
    choose(e, Vehicle::ControlMode::TouchButtons);
}
void controlsChange::chooseSteering(Engine& e) {
    choose(e, Vehicle::ControlMode::SteeringWheel);
}

void controlsChange::TButtons() {
    chooseTouch(engine());
}
void controlsChange::Steering() {
    chooseSteering(engine());
}

}  // namespace wf
