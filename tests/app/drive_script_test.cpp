// The driving lines of the script runner (key, axis, drive, expect position) against a small
// scene with a bus, its controls and a road; then the autopilot over every real level.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/script_runner.h"
#include "game/ads/ad_access.h"
#include "game/level/process_state.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/register.h"
#include "platform/scene/scene_manager.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// Builds a small world on disk and loads it into a real engine, so each script line passes through
// the same input, controls and physics as in the game.
class DriveScriptTest : public ::testing::Test {
  protected:
    // Also called by hand in the table tests below, so it must be repeatable: it rewrites the
    // scene files and replaces the engine.
    void SetUp() override {
        registerPlatformComponents();
        dir.write("scenes/scenes.json", R"({"scenes": ["Drive"]})");
        // The ground collider is 0.2 thick and centred at -0.1, which puts its top at height 0.
        // The road runs 60 units along +z, and the bus starts slightly high and settles onto its
        // wheels.
        dir.write("scenes/Drive.json", R"({"objects": [
            {"name": "Ground", "scale": [400, 1, 400], "components": [
                {"type": "BoxCollider", "size": [1, 0.2, 1], "center": [0, -0.1, 0]}]},
            {"name": "Road", "components": [
                {"type": "DrivePath", "points": [0, 0, 0, 0, 0, 60], "cruiseKmh": 30}]},
            {"name": "Bus", "position": [0, 0.6, 0], "components": [
                {"type": "Rigidbody", "mass": 12000},
                {"type": "BoxCollider", "size": [2.5, 2.8, 12], "center": [0, 1.6, 0]},
                {"type": "Vehicle"}]},
            {"name": "UIButtons", "components": [
                {"type": "VehicleControls", "accelerate": "/UIButtons/Accelerate"}],
             "children": [{"name": "Accelerate", "components": [{"type": "Button"}]}]}]})");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        ASSERT_TRUE(engine->scenes().loadNow("Drive"));
    }

    // Returns the script's exit code; the reason for a failure is left in failure for the
    // assertions to print.
    int run(const std::string& text) {
        return testing::runScript(*engine, text, "d.wfs", out, failure, step);
    }

    // Declared before the engine so that it is destroyed after it, and the scene files outlast the
    // engine that loaded them.
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
    // Empty unless a test supplies its own way of advancing a frame.
    std::function<void()> step;
    std::ostringstream out;
    std::string failure;
};

// In an expected position the last number is the tolerance and a star skips that coordinate. The
// same 17 within 3 is checked before and after the brake is let go, so a bus that rolled on
// noticeably would fail.
TEST_F(DriveScriptTest, AHeldThrottleKeyDrivesTheBusUpTheRoadAndTheBrakeStopsIt) {
    EXPECT_EQ(run(R"(
        wait 1
        expect position /Bus 0 0.42 0 0.03
        key throttle down
        wait 5
        key throttle up
        expect position /Bus 0 * 15 2.5
        key brake down
        wait 1.2
        expect position /Bus 0 * 17 3
        key brake up
        wait 1
        expect position /Bus 0 * 17 3
    )"),
              0)
        << failure;
    Vehicle* v = Vehicle::active(*engine);
    ASSERT_NE(v, nullptr);
    EXPECT_LT(v->speedKmh(), 0.5f);
    // The script's key up line must have released the key, or it would stay held for whatever runs
    // next.
    EXPECT_FALSE(Input::of(*engine).keyHeld("throttle"));
}

TEST_F(DriveScriptTest, KeysSurviveAWindowThatRewritesTheAxesEveryFrame) {
    // As the window does: the keyboard poll sets the axes before each frame.
    step = [this] {
        // Set to 0 before every frame, so a key line that merely wrote the axis once would be
        // wiped out before the bus moved.
        Input::of(*engine).setAxis("throttle", 0);
        Input::of(*engine).setAxis("steer", 0);
        engine->frame();
    };
    EXPECT_EQ(run("key throttle down\nkey right down\nwait 3\nkey right up\nkey throttle up"), 0)
        << failure;
    Vec3 p = engine->find("/Bus")->position();
    EXPECT_GT(p.z, 3);
    EXPECT_GT(p.x, 0.5);  // steered to the right, +x
}

// The throttle is set and then cleared, while the steering value is left alone and must still be
// there after further frames.
TEST_F(DriveScriptTest, AnAxisLineSetsThatAxisUntilChanged) {
    EXPECT_EQ(run("axis throttle 0.5\nwait 2\naxis throttle 0\naxis steer -0.75\nwait 0.1"), 0)
        << failure;
    Vehicle* v = Vehicle::active(*engine);
    EXPECT_FLOAT_EQ(v->throttle(), 0);
    EXPECT_FLOAT_EQ(v->steer(), -0.75f);
    // Shows that the half throttle really reached the bus before it was taken back to 0.
    EXPECT_GT(engine->find("/Bus")->position().z, 0.5);
}

// At 30 km/h, about 8.3 metres a second, the 60 metres take a little over 7 seconds, so the wait
// of 20 leaves time to pull away and stop.
TEST_F(DriveScriptTest, TheAutopilotDrivesToTheEndOfThePathAndOffLetsGo) {
    EXPECT_EQ(run(R"(
        drive autopilot
        wait 20
        expect position /Bus 0 * 60 2
        drive off
        axis throttle 1
        wait 1
    )"),
              0)
        << failure;
    // Checked along with the throttle below: VehicleControls feeds nothing while the autopilot is
    // engaged, so the axis value could not arrive if it still were.
    EXPECT_FALSE(Autopilot::of(*engine).engaged());
    EXPECT_FLOAT_EQ(Vehicle::active(*engine)->throttle(), 1);  // the controls have it again
}

struct FailCase {
    const char* script;
    const char* expected;
};

// The first table holds lines that fail when they are reached, the second lines refused for their
// argument count.
TEST_F(DriveScriptTest, BadDrivingLinesSayWhy) {
    const FailCase cases[] = {
        {"key gas down", "no key or action 'gas'; actions: left, right, throttle, brake"},
        {"axis gas 1", "no axis 'gas'; axes: throttle, brake, steer"},
        {"key throttle sideways", "wants down or up"},
        {"axis steer 2", "wants a value from -1 to 1"},
        {"axis steer left", "wants a value from -1 to 1"},
        {"drive fast", "wants autopilot or off"},
        {"pad z down", "no pad button or axis 'z'; there are a b x y back"},
        {"pad a sideways", "wants down or up"},
        {"pad rt -0.5", "wants a trigger value from 0 to 1"},
        {"pad leftx 1.5", "wants a stick value from -1 to 1"},
        {"expect position /Bus 0 0 50 1", "/Bus is at 0 "},
        {"expect position /Bus 0 * x 1", "wants numbers (or *) for X Y Z, not 'x'"},
        {"expect position /Bus 0 * 0 -1", "wants a tolerance >= 0"},
        {"expect position /Nope 0 0 0 1", "no object at /Nope"},
    };
    for (auto& c : cases) {
        // A fresh engine for each row, so a key, an axis or a moved bus from one row cannot affect
        // the next.
        SetUp();
        SCOPED_TRACE(c.script);
        // A line that fails while running gives 1; the rows further down are refused beforehand
        // and give 2.
        EXPECT_EQ(run(c.script), 1);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
    // Argument counts are known before anything runs.
    const FailCase early[] = {
        {"expect position /Bus 0 0 0", "'expect position' takes 5 arguments, got 4"},
        {"expect visible /Bus 1 2", "'expect visible' takes 1 arguments, got 3"},
    };
    // The position check wants a path, three coordinates and a tolerance, which makes five; the
    // first row leaves out the tolerance and so has four.
    for (auto& c : early) {
        SetUp();
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 2);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
}

// The road is hidden first, with the bus still there. Once both are hidden the message is about
// the vehicle, so that check has to come before the one for the path.
TEST_F(DriveScriptTest, DrivingWithoutARoadOrABusFails) {
    engine->find("/Road")->setActive(false);
    EXPECT_EQ(run("drive autopilot"), 1);
    EXPECT_NE(failure.find("no drive path is shown"), std::string::npos) << failure;
    engine->find("/Bus")->setActive(false);
    EXPECT_EQ(run("drive autopilot"), 1);
    EXPECT_NE(failure.find("no vehicle is being driven"), std::string::npos) << failure;
}

// Every level of the real gameplay scene: past the intro, the route confirmed, the autopilot
// drives the level's road through its stops to the finish and comes to rest just past it.
TEST(DriveLevels, TheAutopilotDrivesEachLevelToItsFinish) {
    // The level number counts from 0 here, but the scene's objects count from 1: level 0 is
    // /Levels/Level1.
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        registerGameComponents();
        // This state belongs to the process and not to the engine, so without the resets one
        // level's run would carry over into the next.
        resetProcessState();
        ads::resetForTests();
        // These are statics, set before the scene is loaded so that its start-up code already
        // finds them.
        MainMenu::levelNo = level;
        VehicleSelection::_index = 1;
        // Each level gets its own engine, destroyed at the end of the pass.
        Engine engine(EngineOptions{WF_CONTENT_DIR});
        ASSERT_TRUE(engine.scenes().loadNow("GamePlay"));
        ScriptRunner r(engine);
        std::ostringstream out;
        r.setOutput(out);
        std::string err;
        // The until line waits for the panel with a limit of 600, so a bus that gets stuck fails
        // the test instead of hanging it. The wait after it gives the bus time to come to rest
        // before its position is measured.
        std::string script =
            "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\nwait 1.5\ncall gamePlay.ok\n"
            "drive autopilot\nuntil gamePlay.panels[9] visible 600\nwait 3\ndrive off\n";
        // Loading is checked apart from running, so a mistake in the script text is not taken for
        // a driving failure.
        ASSERT_TRUE(r.loadText(script, "levels.wfs", err)) << err;
        EXPECT_EQ(r.run(), 0) << r.failure();
        std::string finish = "/Levels/Level" + std::to_string(level + 1) + "/RouteEvents/Finish";
        SceneObject* f = engine.find(finish);
        SceneObject* bus = engine.find("/Players/Bus1");
        // Both pointers are used below, so a missing object must end the test here.
        ASSERT_TRUE(f && bus);
        Vec3 d = bus->position() - f->position();
        // Its nose met the finish; the brakes and the finish's drag stop it within a few metres.
        EXPECT_LT(std::sqrt(d.x * d.x + d.z * d.z), 8.0f);
        // The distance above ignores height, so a bus that had dropped through the road near the
        // finish would pass it; this catches that.
        EXPECT_GT(bus->position().y, 0.3f);
    }
}

}  // namespace
}  // namespace wf
