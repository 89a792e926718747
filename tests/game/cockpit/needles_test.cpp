// The speed needles while the autopilot drives the real first level, the interpolation's edge
// cases, and the one-way sweep of NeedleRotation.
#include <algorithm>

#include "game/cockpit/needle_controller.h"
#include "game/cockpit/needle_rotation.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/autopilot.h"
#include "tests/game/cockpit/cockpit_fixture.h"

namespace wf {
namespace {

// Checks dashboard needles against numbers worked out in the tests themselves. One test drives a
// bus by autopilot and compares both dials with the body's speed after each frame the dials are
// active. Another calls the interpolation directly on a bare object, with no engine. The sweep
// tests build an empty engine holding one needle and count frames at 60 to the second, so angles
// follow from speed times elapsed time.
float zOf(SceneObject& o) {
    return o.localRotation().toEuler().z;
}

TEST_F(Cockpit, TheNeedlesFollowTheBusWhileItDrives) {
    drive(0, 1);
    auto* needles = engine->findComponent<NeedleController>();
    ASSERT_NE(needles, nullptr);
    SceneObject& speedo = *needles->raceNeedle;
    SceneObject& rpm = *needles->rpmNeedle;
    auto* body = gp->players[1].get<Rigidbody>();
    EXPECT_NEAR(zOf(speedo), 120, 0.01) << "at rest: the start angle";
    EXPECT_NEAR(zOf(rpm), 120, 0.01);
    Autopilot::of(*engine).engage();
    float topSpeed = 0, lowestSpeedo = 120;
    for (int f = 0; f < 60 * 20; ++f) {
        engine->frame();
        // At a stop the route takes the driving controls, dials and all, away for a while.
        if (!needles->isActiveAndEnabled()) continue;
        // Read after the frame, so the dials must have used this same velocity; a needle lagging
        // one frame could miss the 0.05 degree tolerance while the bus accelerates.
        float s = body->velocity().length();
        topSpeed = std::max(topSpeed, s);
        float speedoZ = zOf(speedo), rpmZ = zOf(rpm);
        // Within the dial's sweep, and where the speed puts them (this frame's speed).
        ASSERT_LE(speedoZ, 120.01f);
        ASSERT_GE(speedoZ, -120.01f);
        // The speedometer fills three times as fast as the other dial: at a third of maxSpeed it
        // is already at -120, while the rpm needle has gone 80 degrees, to 40.
        float fill = std::min(s / needles->maxSpeed * 3, 1.0f);
        ASSERT_NEAR(speedoZ, 120 - 240 * fill, 0.05) << "frame " << f << " at " << s << " m/s";
        ASSERT_NEAR(rpmZ, 120 - 240 * std::min(s / needles->maxSpeed, 1.0f), 0.05);
        lowestSpeedo = std::min(lowestSpeedo, speedoZ);
    }
    EXPECT_GT(topSpeed, 5) << "the bus got going (18 km/h)";
    EXPECT_LT(lowestSpeedo, 120 - 240 * 5 * 3 / needles->maxSpeed)
        << "and the speedometer showed it";
}

// Fills outside 0 to 1 are held at the ends, so 1.7 gives the same pose as 1. A third gives x =
// -29.83 + 70.943 / 3, about -6.18.
TEST(NeedleController, FillsClampAndInterpolateEachAngle) {
    SceneObject needle("Needle");
    const Vec3 a{-29.83f, 240.025f, -36.8f}, b{41.113f, 396.213f, 22.781f};
    struct Case {
        float fill, x;
    } cases[] = {{0, -29.83f},
                 {1, 41.113f},
                 {1.7f, 41.113f},
                 {-0.5f, -29.83f},
                 {1.0f / 3, -29.83f + (41.113f + 29.83f) / 3}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.fill);
        NeedleController::UpdateNeedleRotation(&needle, a, b, c.fill);
        float f = std::clamp(c.fill, 0.0f, 1.0f);
        Quat want = Quat::euler({c.x, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f});
        Quat got = needle.localRotation();
        // Compared as rotations, because y runs past 360 and its Euler angle may read back
        // wrapped. A quaternion and its negative are the same rotation, hence the absolute value
        // of the dot product.
        EXPECT_NEAR(std::abs(want.w * got.w + want.x * got.x + want.y * got.y + want.z * got.z), 1,
                    1e-5);
    }
    NeedleController::UpdateNeedleRotation(nullptr, a, b, 0.5f);  // a missing needle is skipped
    NeedleController c;
    EXPECT_FLOAT_EQ(c.CalculateRPM(50), 3500);
    EXPECT_FLOAT_EQ(c.CalculateRPM(100 / 3.0f) / c.maxRPM, 1 / 3.0f)
        << "a third of the way when the speedometer is full";
}

class Sweep : public ::testing::Test {
  protected:
    // The angles and speed are set before the first frame, so the component starts from them.
    NeedleRotation& make(float from, float to, float speed) {
        registerGameComponents();
        engine = std::make_unique<Engine>();
        SceneObject& o = engine->createObject("Needle");
        auto& n = o.add<NeedleRotation>();
        n.initialRotation = from;
        n.finalRotation = to;
        n.rotationSpeed = speed;
        return n;
    }
    void seconds(double s) {
        for (int i = 0, n = int(std::llround(s * 60)); i < n; ++i) engine->frame();
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(Sweep, SwingsOnceAtItsSpeedAndHolds) {
    NeedleRotation& n = make(141.396f, -44.345f, 1);
    engine->frame();
    EXPECT_NEAR(n.currentRotation, 141.396f - 1.0f / 60, 1e-3) << "one step after the start";
    seconds(10);
    EXPECT_NEAR(n.currentRotation, 141.396f - 10 - 1.0f / 60, 1e-2);
    EXPECT_NEAR(zOf(n.object()), n.currentRotation, 1e-2);
    // After 1 + 600 + 10500 frames the needle has turned about 185.02 of 185.74 degrees and stands
    // near -43.62. One more second would carry it to -44.62, so the next check proves the stop at
    // the end.
    seconds(175);
    EXPECT_GT(n.currentRotation, -44.345f + 0.5f) << "185.7 s for the whole sweep";
    seconds(1);
    EXPECT_FLOAT_EQ(n.currentRotation, -44.345f) << "never past the end";
    seconds(5);
    EXPECT_FLOAT_EQ(n.currentRotation, -44.345f);
}

TEST_F(Sweep, StartAndEndWithinAHundredthNeverMove) {
    // At 50 degrees a second one frame could cover the 0.005 gap, so staying at 10 shows that so
    // small a gap is neither swept nor snapped.
    NeedleRotation& n = make(10, 10.005f, 50);
    seconds(2);
    EXPECT_FLOAT_EQ(n.currentRotation, 10);
    EXPECT_NEAR(zOf(n.object()), 10, 1e-3);
}

}  // namespace
}  // namespace wf
