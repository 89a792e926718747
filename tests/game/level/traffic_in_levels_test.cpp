// The real levels with their traffic: the autopilot drives each level to its finish while the
// cars loop round, and at no frame of more than ten minutes of play does a car overlap the bus
// or another car; the cars really drive, stop and go, and the walkers walk.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/level/game_play.h"
#include "game/menu/main_menu.h"
#include "platform/core/engine.h"
#include "platform/path/path_mover.h"
#include "platform/store/pref_store.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/traffic.h"
#include "platform/vehicle/vehicle.h"
#include "tests/support/gameplay_start.h"

namespace wf {
namespace {

// Footprints a hair smaller than the bodies: a touch of paint is not an overlap.
Footprint shrunk(Footprint f) {
    f.halfLength -= 0.05f;
    f.halfWidth -= 0.05f;
    return f;
}

TEST(TrafficInLevels, TenMinutesOfAutopilotPlayWithoutATouchAndEveryLevelFinished) {
    constexpr int kFps = 60;
    constexpr int kSecondsPerLevel = 125;  // at least, and to the finish: 5 x 125 s > 10 minutes
    constexpr int kLongest = 360;
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::unique_ptr<Engine> engine;
        gamePlay* gp = nullptr;
        ASSERT_NO_FATAL_FAILURE(testing::startGamePlay(engine, gp, level, level % 4));
        for (int i = 0; i < 90; ++i) engine->frame();
        gp->ok();
        Autopilot::of(*engine).engage();
        Traffic* traffic = Traffic::find(*engine);
        ASSERT_NE(traffic, nullptr);
        const auto& cars = traffic->cars();
        ASSERT_GE(cars.size(), 8u);
        ASSERT_LE(cars.size(), 16u);
        std::vector<PathMover*> walkers;
        engine->forEachObject([&](SceneObject& o) {
            if (o.name().rfind("Walker", 0) == 0 && o.activeInHierarchy())
                if (auto* m = o.get<PathMover>()) walkers.push_back(m);
        });
        EXPECT_GE(walkers.size(), 10u);

        int carTouches = 0, busTouches = 0, finishedAt = -1, stoodFrames = 0;
        std::string firstTouch;
        const std::string key = "Levels" + std::to_string(level);
        int f = 0;
        for (; f < kLongest * kFps && (f < kSecondsPerLevel * kFps || finishedAt < 0); ++f) {
            engine->frame();
            Footprint bus;
            Vehicle* v = Vehicle::active(*engine);
            ASSERT_NE(v, nullptr);
            Traffic::vehicleFootprint(*v, bus);
            bus = shrunk(bus);
            for (size_t a = 0; a < cars.size(); ++a) {
                Footprint fa = shrunk(cars[a]->footprint());
                stoodFrames += cars[a]->waiting();
                if (fa.overlaps(bus)) {
                    if (firstTouch.empty())
                        firstTouch =
                            cars[a]->object().path() + " and the bus at frame " + std::to_string(f);
                    ++busTouches;
                }
                for (size_t b = a + 1; b < cars.size(); ++b)
                    if (fa.overlaps(shrunk(cars[b]->footprint()))) {
                        if (firstTouch.empty())
                            firstTouch = cars[a]->object().path() + " and " +
                                         cars[b]->object().path() + " at frame " +
                                         std::to_string(f);
                        ++carTouches;
                    }
            }
            if (finishedAt < 0 && engine->prefs().getInt(key, 0) == 1) finishedAt = f;
        }
        float driven = 0;
        for (TrafficCar* c : cars) driven += c->travelled();
        std::printf(
            "[ figure ] level %d: %zu cars drove %.0f m in %.0f s (%.0f%% of car-frames "
            "standing), %zu walkers, finish at %.1f s\n",
            level, cars.size(), driven, f / double(kFps),
            100.0 * stoodFrames / (double(cars.size()) * f), walkers.size(),
            finishedAt / double(kFps));
        EXPECT_EQ(busTouches, 0) << firstTouch;
        EXPECT_EQ(carTouches, 0) << firstTouch;
        EXPECT_GE(finishedAt, 0) << "the autopilot never finished the level";
        // They drive: on average well over a kilometre each in two minutes would be free
        // flow; lights, queues and the bus's stops bring it down, but not to nothing.
        EXPECT_GT(driven / float(cars.size()), 200.0f);
        EXPECT_GT(stoodFrames, 0) << "no car ever waited: the rules were never put to the test";
        for (PathMover* w : walkers) EXPECT_GT(w->travelled(), 60.0f) << w->object().path();
    }
}

}  // namespace
}  // namespace wf
