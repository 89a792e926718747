// The fuel gauge's frame step, in the order warnings, reset, burning, empty tank.
#include "game/cockpit/fuel_guage.h"

#include <algorithm>

#include "game/menu/vehicle_selection.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"

namespace wf {

void fuelGuage::describe(Describe<fuelGuage>& d) {
    d.field("game", &fuelGuage::game).field("fuelGauge", &fuelGuage::fuelGauge);
    d.field("depletionRate", &fuelGuage::depletionRate).range(0, 100);
    d.field("isPointerDown", &fuelGuage::isPointerDown);
    d.field("hasTriggeredLowFuel1", &fuelGuage::hasTriggeredLowFuel1);
    d.field("hasTriggeredLowFuel2", &fuelGuage::hasTriggeredLowFuel2);
    d.field("throttleAxis", &fuelGuage::throttleAxis);
    d.handler("OnPointerDown", &fuelGuage::OnPointerDown)
        .handler("OnPointerUp", &fuelGuage::OnPointerUp);
}

bool fuelGuage::burning() {
    if (isPointerDown) return true;
    return !throttleAxis.empty() && Input::of(engine()).axis(throttleAxis) > 0;
}

void fuelGuage::update() {
    try {
        step();
    } catch (const std::exception& e) {
        // Missing scene content: said once, not every frame; the gauge tries again each frame.
        if (!reported_) Log::error("fuelGuage on " + object().path() + ": " + e.what());
        reported_ = true;
    }
}

void fuelGuage::step() {
    Image& gauge = *fuelGauge;
    // The bands are open at both ends: exactly 0.2, 0.15, 0.08 or 0.05 warns of nothing.
    if (gauge.fillAmount < 0.2f && gauge.fillAmount > 0.15f && !hasTriggeredLowFuel1) {
        startSequence("fill", fill());
        hasTriggeredLowFuel1 = true;
    }
    if (gauge.fillAmount < 0.08f && gauge.fillAmount > 0.05f && !hasTriggeredLowFuel2) {
        startSequence("fill", fill());
        hasTriggeredLowFuel2 = true;
    }
    if (gauge.fillAmount > 0.2f) {
        game->lowFuelMSG->setActive(false);
        hasTriggeredLowFuel1 = false;
        hasTriggeredLowFuel2 = false;
    }
    if (burning() && gauge.fillAmount > 0) {
        float dt = float(engine().clock().deltaTime());
        gauge.fillAmount = std::clamp(gauge.fillAmount - depletionRate * dt, 0.0f, 1.0f);
    }
    if (gauge.fillAmount <= 0) {
        game->panels[gamePlay::kFailPanel].setActive(true);
        // The scene may name one bus; by default the empty tank brakes the bus being driven.
        SceneObject& bus =
            game->mainPlayer ? *game->mainPlayer : game->players[VehicleSelection::_index];
        auto* body = bus.get<Rigidbody>();
        if (!body)
            throw MissingContent("fuelGuage", "mainPlayer", -1, bus.path() + " has no Rigidbody",
                                 false);
        body->drag = 10;
        Audio::of(engine()).setPaused(true);
    }
}

Sequence fuelGuage::fill() {
    game->lowFuelMSG->setActive(true);
    co_await wait(6);
    game->lowFuelMSG->setActive(false);
}

}  // namespace wf
