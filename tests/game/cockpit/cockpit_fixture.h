// The real gameplay scene brought to its driving phase, for the cockpit's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/ads/ad_access.h"
#include "game/level/game_play.h"
#include "game/level/process_state.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_manager.h"
#include "tests/support/gameplay_start.h"

namespace wf {

class Cockpit : public ::testing::Test {
  protected:
    // Loads "GamePlay" for a level and bus, skips the intro, starts the engine and confirms the
    // information panel, as a player would.
    void drive(int level = 0, int bus = 1) {
        ASSERT_NO_FATAL_FAILURE(testing::startGamePlay(engine, gp, level, bus));
        seconds(1.1);
        gp->ok();
        engine->frame();
        ASSERT_TRUE(gp->uiButtons->activeInHierarchy());
    }
    void seconds(double s) {
        int n = int(std::llround(s * 60));
        for (int i = 0; i < n; ++i) engine->frame();
    }
    static bool shown(SceneObject& o) { return o.activeInHierarchy(); }
    std::unique_ptr<Engine> engine;
    gamePlay* gp = nullptr;
};

}  // namespace wf
