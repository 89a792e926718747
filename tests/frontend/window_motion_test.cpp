// Window tests of the bus's moving parts in the real game: its doors open at a stop and its
// wheels turn while it drives, each seen from a camera that rides with the bus.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

const std::string kGame =
    "--content '" + std::string(WF_TEST_DIR) + "/../content' --scene GamePlay --level 0";

// The level started and driving; then the right mirror's camera becomes the screen's camera,
// set by the script's `place` where it looks at the part under test.
const char* const kStart =
    "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\nwait 1.2\ncall gamePlay.ok\n"
    "set /Players/Bus0/MirrorCamRight:Camera.targetPanel null\n"
    "set /Players/Bus0/MirrorCamRight:Camera.depth 50\n";

Outcome play(const fs::path& dir, const std::string& body) {
    fs::path script = dir / "look.wfs";
    std::ofstream(script) << kStart << body;
    return runWindowed(dir, kGame + " --script '" + script.string() + "'");
}

TEST(WindowMotion, TheDoorsOpenAtAStop) {
    fs::path dir = scratch("doors");
    // Six metres out from the front door, level with it. At the first stop the doors open 4 s
    // after the bus is held and the first rider sets off 2 s later: the two pictures fall
    // before and after the doors open, before anyone walks.
    Outcome run = play(dir,
                       "set /Players/Bus0/MirrorCamRight:Camera.fieldOfView 50\n"
                       "place /Players/Bus0/MirrorCamRight at /Players/Bus0 6 1.6 4.2 -90\n"
                       "place gamePlay.players[0] at /Levels/Level1/RouteEvents/PickPosition0\n"
                       "until gamePlay.LevelCams[2] visible 5\nwait 3.5\n"
                       "screenshot " +
                           (dir / "closed.png").string() + "\nwait 2\nscreenshot " +
                           (dir / "open.png").string() + "\n");
    SKIP_WITHOUT_GL(run);
    ASSERT_EQ(run.rc, 0) << run.err;
    Shot closed, open;
    ASSERT_TRUE(closed.load(dir / "closed.png"));
    ASSERT_TRUE(open.load(dir / "open.png"));
    // The front doorway: its yellow leaves fold away and show the step and the cab behind.
    double door = closed.changedShare(open, 0.51, 0.45, 0.63, 0.85);
    auto yellow = [](int r, int g, int b) { return r > 120 && g > 90 && b < 70 && r > b + 60; };
    double yellowShut = closed.shareWhere(yellow, 0.51, 0.45, 0.63, 0.85);
    double yellowOpen = open.shareWhere(yellow, 0.51, 0.45, 0.63, 0.85);
    // The roof above the doors and the street behind stay as they were.
    double roof = closed.changedShare(open, 0.05, 0.27, 0.7, 0.4);
    double street = closed.changedShare(open, 0.75, 0.1, 1.0, 0.45);
    EXPECT_GT(door, 0.15) << "the doorway changed in " << door << " of its pixels";
    EXPECT_GT(yellowShut, 0.1) << "the shut leaves";
    EXPECT_LT(yellowOpen, yellowShut * 0.3)
        << yellowShut << " yellow shut, " << yellowOpen << " open";
    EXPECT_LT(roof, 0.02);
    EXPECT_LT(street, 0.02);
}

TEST(WindowMotion, TheWheelsTurnWhileTheBusDrives) {
    fs::path dir = scratch("wheels");
    auto shot = [&](const char* name) { return "screenshot " + (dir / name).string() + "\n"; };
    // Five metres out from the right rear wheel, at its hub, looking at it; two pictures one
    // frame apart at rest, two at speed.
    Outcome run = play(dir,
                       "set /Players/Bus0/MirrorCamRight:Camera.fieldOfView 40\n"
                       "place /Players/Bus0/MirrorCamRight at /Players/Bus0 5 0.1 -3 -90\n"
                       "frames 2\n" +
                           shot("rest1.png") + "frames 1\n" + shot("rest2.png") +
                           "axis throttle 1\nwait 6\n" + shot("fast1.png") + "frames 1\n" +
                           shot("fast2.png"));
    SKIP_WITHOUT_GL(run);
    ASSERT_EQ(run.rc, 0) << run.err;
    Shot rest1, rest2, fast1, fast2;
    ASSERT_TRUE(rest1.load(dir / "rest1.png"));
    ASSERT_TRUE(rest2.load(dir / "rest2.png"));
    ASSERT_TRUE(fast1.load(dir / "fast1.png"));
    ASSERT_TRUE(fast2.load(dir / "fast2.png"));
    // The top of the hub cap in the middle of the picture: its corners move round as it turns.
    double still = rest1.changedShare(rest2, 0.44, 0.4, 0.56, 0.5, 24);
    double turning = fast1.changedShare(fast2, 0.44, 0.4, 0.56, 0.5, 24);
    EXPECT_LT(still, 0.01) << "at rest";
    EXPECT_GT(turning, 0.2) << "at speed, against " << still << " at rest";
}

}  // namespace
