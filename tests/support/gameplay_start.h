// The real gameplay scene started fresh for a level and bus, past its intro with the engine
// on: the common start of tests that drive the real levels.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/ads/ad_access.h"
#include "game/level/game_play.h"
#include "game/level/process_state.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_manager.h"

namespace wf::testing {

// Call through ASSERT_NO_FATAL_FAILURE: a scene that does not load stops the test.
inline void startGamePlay(std::unique_ptr<Engine>& engine, gamePlay*& gp, int level, int bus) {
    registerGameComponents();
    resetProcessState();
    ads::resetForTests();
    MainMenu::levelNo = level;
    VehicleSelection::_index = bus;
    engine = std::make_unique<Engine>(EngineOptions{WF_CONTENT_DIR});
    ASSERT_TRUE(engine->scenes().loadNow("GamePlay"));
    engine->frame();
    gp = engine->findComponent<gamePlay>();
    ASSERT_NE(gp, nullptr);
    gp->Skip();
    gp->startEngine();
}

}  // namespace wf::testing
