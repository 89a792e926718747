// The control-type choice.
#include "game/menu/controls_change.h"

#include <memory>

#include "game/level/saved_keys.h"
#include "platform/core/engine.h"
#include "platform/store/pref_store.h"

namespace wf {

namespace {

// The game-wide choice; an engine module, so it outlives the menu scene that made it.
struct ControlChoice : EngineModule {
    Vehicle::ControlMode mode = Vehicle::ControlMode::TouchButtons;
};

}  // namespace

Ref<controlsChange> controlsChange::instance;

void controlsChange::describe(Describe<controlsChange>& d) {
    d.handler("TButtons", &controlsChange::TButtons).handler("Steering", &controlsChange::Steering);
}

void controlsChange::start() { instance.reset(this); }

void controlsChange::setGameMode(Engine& e, Vehicle::ControlMode mode) {
    ControlChoice* choice = e.module<ControlChoice>();
    if (!choice) choice = &e.addModule(std::make_unique<ControlChoice>());
    choice->mode = mode;
    if (Vehicle* v = Vehicle::active(e)) v->setControlMode(mode);
}

std::optional<Vehicle::ControlMode> controlsChange::gameMode(Engine& e) {
    if (ControlChoice* choice = e.module<ControlChoice>()) return choice->mode;
    return std::nullopt;
}

void controlsChange::chooseTouch(Engine& e) {
    e.prefs().setInt(keys::MobileControl, 0);
    setGameMode(e, Vehicle::ControlMode::TouchButtons);
}

void controlsChange::chooseSteering(Engine& e) {
    e.prefs().setInt(keys::MobileControl, 1);
    setGameMode(e, Vehicle::ControlMode::SteeringWheel);
}

void controlsChange::TButtons() { chooseTouch(engine()); }
void controlsChange::Steering() { chooseSteering(engine()); }

}  // namespace wf
