// The control-type choice.
#include "game/menu/controls_change.h"

#include "game/level/saved_keys.h"
#include "game/menu/menu_settings.h"
#include "platform/core/engine.h"
#include "platform/store/pref_store.h"

namespace wf {

Ref<controlsChange> controlsChange::instance;

void controlsChange::describe(Describe<controlsChange>& d) {
    d.handler("TButtons", &controlsChange::TButtons).handler("Steering", &controlsChange::Steering);
}

void controlsChange::start() { instance.reset(this); }

void controlsChange::chooseTouch(Engine& e) {
    e.prefs().setInt(keys::MobileControl, 0);
    MenuSettings::of(e).controlMode = MobileControlMode::TouchScreen;
}

void controlsChange::chooseSteering(Engine& e) {
    e.prefs().setInt(keys::MobileControl, 1);
    MenuSettings::of(e).controlMode = MobileControlMode::SteeringWheel;
}

void controlsChange::TButtons() { chooseTouch(engine()); }
void controlsChange::Steering() { chooseSteering(engine()); }

}  // namespace wf
