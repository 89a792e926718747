// Each level's place in the real gameplay scene, headless: every bus starts on the road, in its
// lane and facing the route, and no solid scenery stands on a road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/level/game_play.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle.h"
#include "tests/support/gameplay_start.h"

namespace wf {
namespace {

// One piece of road surface: a box turned (and on the pass tilted) along the road.
struct Piece {
    Vec3 centre;
    Quat rot;
    Vec3 half;
    bool holds(float x, float z, float margin = 0) const {
        // In the piece's own frame, at the height of its surface: only its plan matters here.
        Vec3 local = rot.conjugate() * (Vec3{x, 0, z} - Vec3{centre.x, 0, centre.z});
        Vec3 f = rot * Vec3{0, 0, 1};
        float flat = std::hypot(f.x, f.z);
        float along = local.z * (flat > 1e-3f ? 1 / flat : 1);  // the tilt shortens the plan
        return std::abs(local.x) <= half.x + margin && std::abs(along) <= half.z * flat + margin;
    }
};

class Places : public ::testing::Test {
  protected:
    // The level started with its intro skipped and the engine on, the same draw on every run.
    void start(int level, int bus) {
        ASSERT_NO_FATAL_FAILURE(testing::startGamePlay(engine, gp, level, bus, 7));
    }
    void seconds(double s) {
        for (int i = 0, n = int(std::llround(s * 60)); i < n; ++i) engine->frame();
    }
    // The level's road surfaces, as the scene builds them: one box per straight piece.
    std::vector<Piece> roads(int level) {
        std::vector<Piece> out;
        SceneObject* group = engine->find("/Levels/Level" + std::to_string(level + 1) + "/Roads");
        if (!group) return out;
        for (const auto& o : group->children()) {
            Vec3 s = o->lossyScale();
            out.push_back({o->position(), o->rotation(), {s.x / 2, s.y / 2, s.z / 2}});
        }
        return out;
    }
    std::unique_ptr<Engine> engine;
    gamePlay* gp = nullptr;
};

bool onRoad(const std::vector<Piece>& rs, float x, float z, float margin = 0) {
    for (const Piece& r : rs)
        if (r.holds(x, z, margin)) return true;
    return false;
}

TEST_F(Places, EveryBusStartsOnTheRoadInItsLaneFacingTheRoute) {
    for (int level = 0; level < 5; ++level) {
        for (int bus = 0; bus < 4; ++bus) {
            SCOPED_TRACE("level " + std::to_string(level) + " bus " + std::to_string(bus));
            LogCapture log;
            ASSERT_NO_FATAL_FAILURE(start(level, bus));
            // With the wheel taken, as a player does, the bus stands on its wheels.
            seconds(1.2);
            gp->ok();
            seconds(0.5);
            SceneObject* b = engine->find("/Players/Bus" + std::to_string(bus));
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(b->activeInHierarchy());
            std::vector<Piece> rs = roads(level);
            ASSERT_FALSE(rs.empty());
            Vec3 p = b->position(), f = b->forward();
            Vec3 right{f.z, 0, -f.x};
            // The four corners of a 12.4 m by 2.5 m bus, the largest of them.
            for (float along : {-6.2f, 6.2f})
                for (float across : {-1.25f, 1.25f}) {
                    float x = p.x + f.x * along + right.x * across,
                          z = p.z + f.z * along + right.z * across;
                    EXPECT_TRUE(onRoad(rs, x, z)) << "corner at " << x << ", " << z;
                }
            Vehicle* v = b->get<Vehicle>();
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v, Vehicle::active(*engine));
            EXPECT_NEAR(p.y, 0.45f, 0.3f) << "standing on the road, on nothing else";
            // The riders on board are the ones seated on this bus's own seats.
            for (int other = 0; other < 4; ++other) {
                SceneObject* riders =
                    engine->find("/BusCabin/SitParent/Bus" + std::to_string(other));
                ASSERT_NE(riders, nullptr);
                EXPECT_EQ(riders->activeInHierarchy(), other == bus) << "riders of bus " << other;
            }
            EXPECT_LT(v->speedKmh(), 1.0f);
            // Facing the first leg of the level's drive path, and standing at its first point.
            DrivePath* path =
                engine->find("/Levels/Level" + std::to_string(level + 1) + "/DrivePath")
                    ->get<DrivePath>();
            ASSERT_NE(path, nullptr);
            ASSERT_GE(path->pointCount(), 2);
            const std::vector<float>& q = path->points;
            float dx = q[3] - q[0], dz = q[5] - q[2], len = std::hypot(dx, dz);
            EXPECT_GT((f.x * dx + f.z * dz) / len, 0.98f);
            EXPECT_LT(std::hypot(p.x - q[0], p.z - q[2]), 1.0f);
            EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
        }
    }
}

// Where a point lies in a camera's picture: its angles off the middle, right and up (tangents),
// and how far ahead; behind the camera `ahead` is not positive.
constexpr float kRad = 3.14159265f / 180;

struct InView {
    float right, up, ahead;
};
InView inView(const SceneObject& cam, Vec3 p) {
    Vec3 d = cam.rotation().conjugate() * (p - cam.position());
    return {d.z > 0 ? d.x / d.z : 9, d.z > 0 ? d.y / d.z : 9, d.z};
}

// The drive path's point `metres` from its start.
Vec3 alongPath(const DrivePath& path, float metres) {
    for (int i = 0; i + 1 < path.pointCount(); ++i) {
        Vec3 a = path.point(i), b = path.point(i + 1);
        float seg = std::hypot(b.x - a.x, b.z - a.z);
        if (metres <= seg) return a + (b - a) * (seg > 0 ? metres / seg : 0);
        metres -= seg;
    }
    return path.point(path.pointCount() - 1);
}

// Every shot of every level's intro has the bus at its start in the picture, near enough to be
// seen, and each intro shows the road ahead of it too: the shots follow the level's start.
TEST_F(Places, EveryIntroShotFramesTheBusAtItsStartAndTheRouteAhead) {
    // Inside a 16:9 picture of the intro cameras (about 50 by 29 degrees), with a margin.
    const float wide = std::tan(22 * kRad), high = std::tan(13 * kRad);  // half angles
    const int shots[] = {2, 1, 4, 1, 1};
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_NO_FATAL_FAILURE(testing::loadGamePlay(engine, gp, level, 0, 7));
        SceneObject* bus = engine->find("/Players/Bus0");
        DrivePath* path = engine->find("/Levels/Level" + std::to_string(level + 1) + "/DrivePath")
                              ->get<DrivePath>();
        ASSERT_TRUE(bus && path);
        Vec3 ahead = alongPath(*path, 40);
        std::vector<const SceneObject*> seen;
        bool roadAhead = false;
        for (int step = 0; step < 140 && !gp->rccCamera->activeInHierarchy(); ++step) {
            const SceneObject* cam = nullptr;
            for (int i = 0; i < gp->LevelCams.size(); ++i)
                if (const SceneObject* c = gp->LevelCams.tryGet(i); c && c->activeInHierarchy())
                    cam = c;
            ASSERT_NE(cam, nullptr) << "no intro camera at " << step * 0.5 << " s";
            if (std::find(seen.begin(), seen.end(), cam) == seen.end()) seen.push_back(cam);
            InView b = inView(*cam, bus->position() + Vec3{0, 1.2f, 0});
            EXPECT_TRUE(b.ahead > 4 && b.ahead < 40 && std::abs(b.right) < wide &&
                        std::abs(b.up) < high)
                << cam->name() << " at " << step * 0.5 << " s sees the bus at " << b.right << ", "
                << b.up << ", " << b.ahead << " m";
            InView a = inView(*cam, ahead);
            roadAhead =
                roadAhead || (a.ahead > 0 && std::abs(a.right) < wide && std::abs(a.up) < high);
            seconds(0.5);
        }
        EXPECT_TRUE(gp->rccCamera->activeInHierarchy()) << "the intro ends";
        EXPECT_EQ(int(seen.size()), shots[level]);
        EXPECT_TRUE(roadAhead) << "a shot shows the route 40 m ahead";
    }
}

TEST_F(Places, NoSolidSceneryStandsOnARoadOrItsPavement) {
    ASSERT_NO_FATAL_FAILURE(start(0, 0));
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::vector<Piece> rs = roads(level);
        std::string root = "/Levels/Level" + std::to_string(level + 1);
        SceneObject* place = engine->find(root + "/Place");
        ASSERT_NE(place, nullptr);
        int solid = 0;
        std::vector<SceneObject*> todo{place};
        if (SceneObject* houses = engine->find(root + "/Houses")) todo.push_back(houses);
        while (!todo.empty()) {
            SceneObject* o = todo.back();
            todo.pop_back();
            for (const auto& c : o->children()) todo.push_back(c.get());
            auto* box = o->get<BoxCollider>();
            if (!box || box->isTrigger) continue;
            ++solid;
            Vec3 p = o->position();
            // The route's shelters, riders and fail strips use the pavements: 8.5 m beside a road.
            // Crash barriers stand at the kerb, behind the shelters (5.2 m from the road's edge).
            bool barrier = o->name().rfind("Barrier", 0) == 0;
            EXPECT_FALSE(onRoad(rs, p.x, p.z, barrier ? 5.5f : 8.5f))
                << o->name() << " at " << p.x << ", " << p.z;
        }
        EXPECT_GE(solid, 6) << "buildings, walls or barriers along the streets";
    }
}

// Every route is a real drive: 1.5 to 4 km from the start to the end of its way.
TEST_F(Places, EveryRouteIsBetweenOneAndAHalfAndFourKilometres) {
    ASSERT_NO_FATAL_FAILURE(start(0, 0));
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        SceneObject* o = engine->find("/Levels/Level" + std::to_string(level + 1) + "/DrivePath");
        ASSERT_NE(o, nullptr);
        float length = o->get<DrivePath>()->length();
        EXPECT_GE(length, 1500.0f);
        EXPECT_LE(length, 4000.0f);
    }
}

// The mountain pass climbs: driven by the autopilot, the bus rises by tens of metres on the road
// (on its surface all the way, never sinking through it or flying off it).
TEST_F(Places, TheMountainPassClimbsTensOfMetresOnTheRoad) {
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(start(4, 0));
    seconds(1.2);
    gp->ok();
    seconds(0.5);
    SceneObject* bus = engine->find("/Players/Bus0");
    DrivePath* path = engine->find("/Levels/Level5/DrivePath")->get<DrivePath>();
    ASSERT_NE(path, nullptr);
    float low = bus->position().y, high = low;
    Autopilot::of(*engine).engage();
    for (int s = 0; s < 220 && high - low < 45; ++s) {
        seconds(1);
        Vec3 p = bus->position();
        // The way's height nearest the bus: the road is under it, a bus height away at most.
        float best = 1e9f, road = 0;
        for (int i = 0; i < path->pointCount(); ++i) {
            Vec3 q = path->point(i);
            float d = std::hypot(q.x - p.x, q.z - p.z);
            if (d < best) {
                best = d;
                road = q.y;
            }
        }
        ASSERT_LT(best, 12.0f) << "at " << s << " s the bus is off the way";
        ASSERT_NEAR(p.y - road, 0.5f, 1.0f) << "at " << s << " s, " << p.x << ", " << p.z;
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    EXPECT_GE(high - low, 45.0f) << "the pass climbs";
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
}

TEST_F(Places, EachPlaceHasItsOwnAmbiencePlayingOnlyWhileItsLevelIsShown) {
    std::vector<std::string> clips;
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LogCapture log;
        ASSERT_NO_FATAL_FAILURE(start(level, 0));
        seconds(0.5);
        for (int other = 0; other < 5; ++other) {
            SceneObject* o =
                engine->find("/Levels/Level" + std::to_string(other + 1) + "/Place/Ambience");
            ASSERT_NE(o, nullptr);
            auto* a = o->get<AudioSource>();
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->isPlaying(), other == level);
            EXPECT_TRUE(a->loop);
            if (other == level) {
                EXPECT_GT(Audio::of(*engine).clipLength(a->clip), 1.0) << a->clip;
                clips.push_back(a->clip);
            }
        }
        EXPECT_EQ(log.count(LogLevel::Warn), 0) << log.dump();
    }
    std::sort(clips.begin(), clips.end());
    EXPECT_EQ(std::unique(clips.begin(), clips.end()), clips.end()) << "five different ambiences";
}

}  // namespace
}  // namespace wf
