// The real gameplay scene started fresh for a level and bus, past its intro with the engine
// on (or still in its intro): the common start of tests that drive the real levels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "game/ads/ad_access.h"
#include "game/level/game_play.h"
#include "game/level/process_state.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"

namespace wf::testing {

// The scene loaded for a level and bus, its intro playing. Call through ASSERT_NO_FATAL_FAILURE:
// a scene that does not load stops the test. A `seed` makes the device's random numbers (riders,
// traffic) the same on every run; without one they differ as in play.
inline void loadGamePlay(std::unique_ptr<Engine>& engine, gamePlay*& gp, int level, int bus,
                         std::optional<std::uint64_t> seed = std::nullopt) {
    registerGameComponents();
    resetProcessState();
    ads::resetForTests();
    MainMenu::levelNo = level;
    VehicleSelection::_index = bus;
    engine = std::make_unique<Engine>(EngineOptions{WF_CONTENT_DIR});
    if (seed) engine->device().seed(*seed);
    ASSERT_TRUE(engine->scenes().loadNow("GamePlay"));
    engine->frame();
    gp = engine->findComponent<gamePlay>();
    ASSERT_NE(gp, nullptr);
}

// Loaded as above, then past the intro with the engine on.
inline void startGamePlay(std::unique_ptr<Engine>& engine, gamePlay*& gp, int level, int bus,
                          std::optional<std::uint64_t> seed = std::nullopt) {
    ASSERT_NO_FATAL_FAILURE(loadGamePlay(engine, gp, level, bus, seed));
    gp->Skip();
    gp->startEngine();
}

}  // namespace wf::testing
