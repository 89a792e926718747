// PathMover: arrival time, stopping at the end, pausing while disabled, looping and facing.
#include "platform/path/path_mover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "tests/support/watchdog.h"

namespace wf {
namespace {

// Walks objects along point paths by running whole engine frames of 1/60 s, then checks where they
// stand, which way they face and whether the mover reports its end. Each test builds its own
// engine and fills the mover's fields before the first frame, so no state passes between tests.
// The table cases compare the time taken with length over speed; the later tests cover switching
// off, loops, degenerate input, the starting place and paths given in a parent's frame.
struct PathCase {
    const char* name;
    // Flat x, y, z triples: {0, 0, 0, 0, 0, 10} is two points, 10 m apart along z.
    std::vector<float> points;
    float speed;
};

class PathArrival : public ::testing::TestWithParam<PathCase> {};

// Counts frames until the mover reports its end, then runs one more second to see that it stays
// there. The expected time comes from the mover's own length(), so the path's corners are
// included: "corner" is 3 + 4 = 7 m, which at 1.4 m/s takes about 5 s or 300 frames.
TEST_P(PathArrival, ReachesTheEndInLengthOverSpeedAndStops) {
    const PathCase& c = GetParam();
    Engine e;
    auto& o = e.createObject("Walker");
    auto& m = o.add<PathMover>();
    m.points = c.points;
    m.speed = c.speed;
    double expected = m.length() / c.speed;
    int frames = 0;
    // The cap of 7200 frames, two minutes of walking, turns a mover that never finishes into a
    // failed check instead of an endless loop.
    while (!m.finished() && frames < 60 * 120) {
        e.frame();
        ++frames;
    }
    double took = frames / 60.0;
    // Arrival is only seen at the end of a frame, so it may come up to one frame late.
    // "shorter_than_a_frame" needs 0.01 / 5 = 0.002 s but takes a whole frame of about 0.0167 s.
    EXPECT_NEAR(took, expected, 1.0 / 60.0 + 1e-9);
    Vec3 last = m.point(m.pointCount() - 1);
    EXPECT_TRUE(nearlyEqual(o.position(), last, 1e-4f));
    EXPECT_NEAR(m.travelled(), m.length(), 1e-3);
    for (int i = 0; i < 60; ++i) e.frame();
    EXPECT_TRUE(nearlyEqual(o.position(), last, 1e-4f));  // stays at the end
}

// The lengths are 10, 7, about 11.33 and 0.01 m, so the walks should take 5, 5, about 3.43 and
// 0.002 s.
INSTANTIATE_TEST_SUITE_P(
    PathArrivalTable, PathArrival,
    ::testing::Values(
        PathCase{"straight", {0, 0, 0, 0, 0, 10}, 2},
        PathCase{"corner", {0, 0, 0, 3, 0, 0, 3, 0, 4}, 1.4f},
        PathCase{"zigzag_up_a_step", {0, 0, 0, 1, 0, 1, 2, 0.5f, 0, 3, 0.5f, 1, 10, 0.5f, 1}, 3.3f},
        PathCase{"shorter_than_a_frame", {0, 0, 0, 0, 0, 0.01f}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames spent disabled add no distance: 2 m are walked in the first 120 enabled frames, and the
// last 240 cover exactly the 4 m that remain. A mover that counted the pause would already be at 4
// m when it is switched on again.
TEST(PathMover, MovesOnlyWhileEnabledAndContinuesWhereItStopped) {
    Engine e;
    auto& o = e.createObject("Passenger");
    auto& m = o.add<PathMover>();
    m.points = {0, 0, 0, 0, 0, 6};
    m.speed = 1;
    m.setEnabled(false);  // as scenes leave them until the boarding
    for (int i = 0; i < 60; ++i) e.frame();
    EXPECT_EQ(o.position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(m.travelled(), 0);
    m.setEnabled(true);
    for (int i = 0; i < 120; ++i) e.frame();
    EXPECT_NEAR(o.position().z, 2, 1e-3);
    m.setEnabled(false);
    for (int i = 0; i < 120; ++i) e.frame();
    EXPECT_NEAR(o.position().z, 2, 1e-3);
    m.setEnabled(true);
    for (int i = 0; i < 240; ++i) e.frame();
    EXPECT_NEAR(o.position().z, 6, 1e-3);
    EXPECT_TRUE(m.finished());
}

// After 60 frames the walker is 1 m along the first 5 m leg, heading +x. Another 360 bring it to 7
// m, which is 2 m past the corner on the leg heading -z.
TEST(PathMover, FacesItsDirectionOfTravel) {
    Engine e;
    auto& o = e.createObject("Walker");
    auto& m = o.add<PathMover>();
    m.points = {0, 0, 0, 5, 0, 0, 5, 0, -5};
    m.speed = 1;
    for (int i = 0; i < 60; ++i) e.frame();
    EXPECT_TRUE(nearlyEqual(o.forward(), Vec3{1, 0, 0}, 1e-4f));
    for (int i = 0; i < 6 * 60; ++i) e.frame();
    EXPECT_TRUE(nearlyEqual(o.forward(), Vec3{0, 0, -1}, 1e-4f));
    EXPECT_TRUE(nearlyEqual(o.rotation() * Vec3{0, 1, 0}, Vec3{0, 1, 0}, 1e-4f));  // upright
}

TEST(PathMover, LoopsBackToTheFirstPoint) {
    Engine e;
    auto& o = e.createObject("Bird");
    auto& m = o.add<PathMover>();
    m.points = {0, 5, 0, 4, 5, 0, 4, 5, 3};  // 4 + 3, and 5 back to the start
    m.speed = 2;
    m.loop = true;
    for (int i = 0; i < 6 * 60; ++i) e.frame();  // exactly once around (12 m)
    EXPECT_FALSE(m.finished());
    // The closing 5 m must be walked, not jumped. With a jump a lap would be 7 m, and 12 m of
    // travel would end at (4, 5, 1).
    EXPECT_TRUE(nearlyEqual(o.position(), Vec3{0, 5, 0}, 1e-3f));
    for (int i = 0; i < 60; ++i) e.frame();
    EXPECT_TRUE(nearlyEqual(o.position(), Vec3{2, 5, 0}, 1e-3f));
}

// Bad scene data must never freeze a frame: a loop with no length, or one that the step would
// go round billions of times.
TEST(PathMover, ALoopWithNoLengthOrAHugeStepEndsTheFrame) {
    // The first two loops have zero length, so taking whole laps off the step would never use it
    // up. In the third, one frame's step is about 5e36 m on a loop of 2 m.
    const struct {
        const char* name;
        std::vector<float> points;
        float speed;
        Vec3 endsAt;
    } cases[] = {
        {"coincident", {1, 2, 3, 1, 2, 3, 1, 2, 3}, 2, {1, 2, 3}},
        {"two coincident", {4, 0, 0, 4, 0, 0}, 1, {4, 0, 0}},
        {"huge speed", {0, 0, 0, 1, 0, 0}, 3e38f, {0, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        auto& o = e.createObject("Walker");
        auto& m = o.add<PathMover>();
        m.points = c.points;
        m.speed = c.speed;
        m.loop = true;
        {
            // The inner block limits the watchdog to the three frames; building the engine and the
            // checks below fall outside its 20 seconds.
            testing::Watchdog dog(std::string("a looping PathMover's frames (") + c.name + ")",
                                  std::chrono::seconds(20));
            for (int i = 0; i < 3; ++i) e.frame();
        }
        EXPECT_FALSE(m.finished());
        EXPECT_TRUE(std::isfinite(o.position().x));
        // At the huge speed a float cannot hold where on the loop the step ends, so endsAt is
        // compared only for the ordinary speeds.
        if (c.speed < 1e6f) {
            EXPECT_TRUE(nearlyEqual(o.position(), c.endsAt, 1e-3f));
        }
        // On the loop, wherever the huge step left it.
        EXPECT_GE(o.position().x, 0);
        // One bound serves the whole table; 4 is the largest x among its points.
        EXPECT_LE(o.position().x, 4.001f);
    }
}

// With startAtFirstPoint off, the way from the object's own place to the first point is walked
// too: 3 m to reach it and 3 m along the path, one second each. The second run has 61 frames, one
// spare for rounding.
TEST(PathMover, CanStartFromWhereTheObjectStands) {
    Engine e;
    auto& o = e.createObject("Walker");
    o.setPosition({0, 0, -3});
    auto& m = o.add<PathMover>();
    m.points = {0, 0, 0, 0, 0, 3};
    m.speed = 3;
    m.startAtFirstPoint = false;
    for (int i = 0; i < 60; ++i) e.frame();
    EXPECT_TRUE(nearlyEqual(o.position(), Vec3{0, 0, 0}, 1e-3f));
    for (int i = 0; i < 61; ++i) e.frame();
    EXPECT_TRUE(m.finished());
    EXPECT_TRUE(nearlyEqual(o.position(), Vec3{0, 0, 3}, 1e-3f));
}

// With no points the mover leaves the object where it was placed. It does not report an end
// either, so code that waits for finished() must not be given an empty path.
TEST(PathMover, AnEmptyPathDoesNothing) {
    Engine e;
    auto& o = e.createObject("Walker");
    o.setPosition({1, 2, 3});
    auto& m = o.add<PathMover>();
    for (int i = 0; i < 10; ++i) e.frame();
    EXPECT_EQ(o.position(), (Vec3{1, 2, 3}));
    EXPECT_FALSE(m.finished());
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// A path in the parent's frame is taken into the world when the walk begins, and stays there
// however the parent moves afterwards; hideAtEnd hides the walker at the last point.
TEST(PathMover, AParentFramePathIsFixedWhenTheWalkBeginsAndHidesAtItsEnd) {
    // The path's local +z runs along world +x, from (10, 0, 5) to (13, 0, 5).
    Engine e;
    auto& stop = e.createObject("Stop");
    stop.setPosition({10, 0, 5});
    stop.setRotation(Quat::euler({0, 90, 0}));  // local +z is world +x
    auto& o = e.createObject("Rider", &stop);
    auto& m = o.add<PathMover>();
    m.points = {0, 0, 0, 0, 0, 3};
    m.speed = 1;
    m.relativeToParent = true;
    m.hideAtEnd = true;
    // This frame both fixes the path in the world and walks the first 1/60 m, so the parent may
    // only be moved after it.
    e.frame();
    EXPECT_TRUE(nearlyEqual(o.position(), {10 + 1.0f / 60, 0, 5}, 1e-3f));
    stop.setPosition({50, 0, 50});  // the parent moves on; the walk does not
    for (int i = 0; i < 60; ++i) e.frame();
    // 61 frames have run by now, counting the one before the parent moved.
    EXPECT_NEAR(o.position().x, 10 + 61.0f / 60, 1e-3);
    EXPECT_NEAR(o.position().z, 5, 1e-3);
    EXPECT_TRUE(o.activeSelf());
    // About 119 frames are left of the 180 that 3 m take; the limit of 200 only stops a walk that
    // never ends.
    for (int i = 0; i < 200 && !m.finished(); ++i) e.frame();
    EXPECT_TRUE(m.finished());
    EXPECT_FALSE(o.activeSelf()) << "gone in at the door";
    EXPECT_TRUE(nearlyEqual(o.position(), {13, 0, 5}, 1e-3f));
}

}  // namespace
}  // namespace wf
