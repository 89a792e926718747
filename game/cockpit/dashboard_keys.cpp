// Bound actions into dashboard presses.
#include "game/cockpit/dashboard_keys.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

void DashboardKeys::describe(Describe<DashboardKeys>& d) {
    d.field("game", &DashboardKeys::game);
}

const std::vector<DashboardKeys::Binding>& DashboardKeys::bindings() {
    static const std::vector<Binding> all = {
        {"horn", &gamePlay::hornBtn},          {"lights", &gamePlay::headlights},
        {"indicatorLeft", &gamePlay::lindBtn}, {"indicatorRight", &gamePlay::RindBtn},
        {"hazard", &gamePlay::dblIndBtn},      {"engine", &gamePlay::engBtnT},
        {"camera", &gamePlay::camBtn},         {"wipers", &gamePlay::wiperOn},
    };
    return all;
}

void DashboardKeys::update() {
    gamePlay* gp = game.get();
    if (!gp) return;
    Input& in = Input::of(engine());
    // The engine key starts the engine at the engine-start panel too, as its button does.
    if (SceneObject* start = gp->panels.tryGet(gamePlay::kEngineStartPanel);
        start && start->activeInHierarchy() && in.pressedThisFrame("engine")) {
        gp->startEngine();
        return;
    }
    // Only while driving: the dashboard is part of the driving controls, and a key must not
    // press a button the player cannot see.
    SceneObject* controls = gp->uiButtons.get();
    if (!controls || !controls->activeInHierarchy()) return;
    for (const Binding& b : bindings())
        if (in.pressedThisFrame(b.action)) (gp->*b.handler)();
    if (in.pressedThisFrame("gear")) {
        Vehicle* v = Vehicle::active(engine());
        if (v && v->gear < 0)
            gp->driveBtn();
        else
            gp->revBtn();
    }
    if (in.pressedThisFrame("pause")) {
        SceneObject* pausePanel = gp->panels.tryGet(gamePlay::kPausePanel);
        SceneObject* loading = gp->panels.tryGet(gamePlay::kLoadingPanel);
        bool pausing = (pausePanel && pausePanel->activeInHierarchy()) ||
                       (loading && loading->activeInHierarchy());
        if (!pausing) gp->pauseBtn();
    }
}

}  // namespace wf
