// The real levels with their traffic: the autopilot drives each level to its finish while the
// cars loop round, and at no frame of more than ten minutes of play does a car overlap the bus,
// another car or a closed gate across the road; the cars really drive, stop and go, and the
// walkers walk. In the town and the city at night the loops turn at the junctions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/level/game_play.h"
#include "game/menu/main_menu.h"
#include "platform/anim/animator.h"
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

// The level's gates that the bus must open, with the road they close: the gate stands in the
// bus's lane (2 m right of the road's middle) and its arm spans the 9 m road.
struct Gate {
    Animator* animator;
    Footprint across;
};

std::vector<Gate> closableGates(Engine& engine) {
    std::vector<Gate> out;
    engine.forEachObject([&](SceneObject& o) {
        if (o.name().rfind("Gate", 0) != 0 || !o.activeInHierarchy()) return;
        auto* a = o.get<Animator>();
        if (!a || a->state() != "Closed") return;
        Footprint f;
        Vec3 fwd = o.forward();
        f.forward = Vec3{fwd.x, 0, fwd.z} * (1 / std::hypot(fwd.x, fwd.z));
        Vec3 right{f.forward.z, 0, -f.forward.x};
        f.centre = o.position() - right * 2.0f;
        f.halfLength = 0.5f;
        f.halfWidth = 4.5f;
        out.push_back({a, f});
    });
    return out;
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
        const std::vector<Gate> gates = closableGates(*engine);
        EXPECT_EQ(gates.empty(), level != 0 && level != 2) << "the closed gates to check";
        int gateTouches = 0;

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
                for (const Gate& g : gates)
                    if (g.animator->state() == "Closed" && fa.overlaps(g.across)) {
                        if (firstTouch.empty())
                            firstTouch = cars[a]->object().path() + " under the closed " +
                                         g.animator->object().path() + " at frame " +
                                         std::to_string(f);
                        ++gateTouches;
                    }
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
        EXPECT_EQ(gateTouches, 0) << firstTouch;
        EXPECT_GE(finishedAt, 0) << "the autopilot never finished the level";
        // They drive: on average well over a kilometre each in two minutes would be free
        // flow; lights, queues and the bus's stops bring it down, but not to nothing.
        EXPECT_GT(driven / float(cars.size()), 200.0f);
        EXPECT_GT(stoodFrames, 0) << "no car ever waited: the rules were never put to the test";
        for (PathMover* w : walkers) EXPECT_GT(w->travelled(), 60.0f) << w->object().path();
    }
}

// Each loop of the town centre and the city at night turns off its road at a junction at least
// once; between them they turn left and right, round a curve taken at a town corner's speed
// (not a corner of the lane's line, not at full speed).
TEST(TrafficInLevels, TownLoopsTurnLeftAndRightAtJunctionsRoundACurve) {
    for (int level : {0, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::unique_ptr<Engine> engine;
        gamePlay* gp = nullptr;
        ASSERT_NO_FATAL_FAILURE(testing::loadGamePlay(engine, gp, level, 0));
        std::vector<TrafficLoop*> loops;
        std::vector<TrafficJunction*> junctions;
        engine->forEachObject([&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            if (auto* l = o.get<TrafficLoop>()) loops.push_back(l);
            if (auto* j = o.get<TrafficJunction>()) junctions.push_back(j);
        });
        ASSERT_GE(loops.size(), 3u);
        ASSERT_GE(junctions.size(), 4u);
        int lefts = 0, rights = 0;
        for (TrafficLoop* loop : loops) {
            SCOPED_TRACE(loop->object().path());
            const float total = loop->length();
            int turns = 0;
            for (TrafficJunction* j : junctions) {
                Vec3 c = j->object().position();
                auto inside = [&](float s) {
                    Vec3 d = loop->at(s) - c;
                    return std::hypot(d.x, d.z) <= j->radius;
                };
                // Every pass through the junction: the heading in, the heading out.
                for (float s = 0; s < total; s += 0.5f) {
                    if (!(inside(s) && !inside(s - 0.5f))) continue;
                    float e = s;
                    while (inside(e) && e < s + 4 * j->radius) e += 0.5f;
                    Vec3 in = loop->direction(s), out = loop->direction(e);
                    float cosTurn = (in.x * out.x + in.z * out.z) /
                                    (std::hypot(in.x, in.z) * std::hypot(out.x, out.z));
                    if (cosTurn > 0.5f) continue;  // straight on, or nearly
                    ++turns;
                    (in.z * out.x - in.x * out.z > 0 ? rights : lefts)++;
                    // Round a curve: the slowest point of the turn is taken at 8 to 25 km/h.
                    float slowest = 1e9f;
                    for (float t = s - 10; t <= e + 10; t += 0.5f)
                        slowest = std::min(slowest, loop->bendLimit(t) * 3.6f);
                    EXPECT_GT(slowest, 8.0f) << "a turn sharper than a corner at " << s;
                    EXPECT_LT(slowest, 25.0f) << "a turn at full speed at " << s;
                }
            }
            EXPECT_GE(turns, 1) << "a loop that only goes out and back along its road";
        }
        std::printf("[ figure ] level %d: %zu loops, %d left and %d right turns at junctions\n",
                    level, loops.size(), lefts, rights);
        EXPECT_GE(lefts, 2);
        EXPECT_GE(rights, 2);
    }
}

}  // namespace
}  // namespace wf
