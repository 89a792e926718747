// Window test: things that stood still (merged into their patch, not worked out again each
// frame) show every change to their look or place on the next frames.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

TEST(WindowStill, AStillThingShowsANewMaterialColourSizeAndPlace) {
    fs::path dir = scratch("still");
    fs::path script = dir / "still.wfs";
    std::ofstream(script) << "frames 10\n"
                             "screenshot " +
                                 (dir / "before.png").string() +
                                 "\n"
                                 "set /Mats/Plain:Material.color [0.1,0.85,0.1]\n"
                                 "set /World/Crate:Renderer.size [0.2,0.2,0.2]\n"
                                 "place /World/Cart at /World/Cart 0 0 -100\n"
                                 "frames 3\n"
                                 "screenshot " +
                                 (dir / "after.png").string() + "\n";
    Outcome r =
        runWindowed(dir, kTestContent + " --scene Still --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot before, after;
    ASSERT_TRUE(before.load(dir / "before.png"));
    ASSERT_TRUE(after.load(dir / "after.png"));
    auto red = [](int r, int g, int b) { return r > g + 60 && r > b + 60; };
    auto green = [](int r, int g, int b) { return g > r + 60 && g > b + 60; };
    auto blue = [](int r, int g, int b) { return b > r + 60 && b > g + 60; };
    auto yellow = [](int r, int g, int b) { return r > b + 60 && g > b + 60; };
    struct Case {
        const char* what;
        double x;  // the middle of the thing on screen, as a share of the width
        bool (*was)(int, int, int);
        bool (*now)(int, int, int);  // null: nothing of that colour is left there
    } cases[] = {
        {"the red box whose material turned green", 0.385, red, green},
        {"the blue crate that shrank to a speck", 0.5, blue, nullptr},
        {"the yellow load whose cart went behind the camera", 0.61, yellow, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double x0 = c.x - 0.03, x1 = c.x + 0.03, y0 = 0.42, y1 = 0.53;
        EXPECT_GT(before.shareWhere(c.was, x0, y0, x1, y1), 0.9);
        if (c.now) {
            EXPECT_GT(after.shareWhere(c.now, x0, y0, x1, y1), 0.9);
        }
        EXPECT_LT(after.shareWhere(c.was, x0, y0, x1, y1), 0.02);
    }
}

}  // namespace
