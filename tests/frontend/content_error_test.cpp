// A damaged content file found while playing: the window says which file and why, the game
// stops, and closing the window ends the run with a failing exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/frontend/window_support.h"
#include "tests/support/run_process.h"

namespace {

using namespace wf_window_test;

// The real content, with the main menu's scene file broken.
fs::path brokenContent(const fs::path& dir) {
    fs::path content = dir / "content";
    fs::copy(fs::path(WF_TEST_DIR) / "../content", content, fs::copy_options::recursive);
    std::ofstream(content / "scenes/MainMenu.json") << R"({"scene": "MainMenu", "objects": 3})";
    return content;
}

TEST(ContentError, ABrokenSceneShowsAnErrorScreenAndTheRunFails) {
    fs::path dir = scratch("content-error");
    fs::path content = brokenContent(dir);
    // The start-up scene loads the menu in the background after its loading screen.
    Outcome r =
        runWindowed(dir, "--content '" + content.string() + "' --frames 500 --screenshot '" +
                             (dir / "shot.png").string() + "'");
    SKIP_WITHOUT_GL(r);
    EXPECT_EQ(r.rc, 4) << r.err;
    EXPECT_NE(r.err.find("the game stopped: scene 'MainMenu': " +
                         (content / "scenes/MainMenu.json").string() +
                         ": /objects: 'objects' wants a list of objects, got a number"),
              std::string::npos)
        << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "shot.png"));
    // A dark screen with light writing on it: not the loading bar, not the menu.
    EXPECT_GT(s.share(23, 26, 31, 0, 0, 1, 1, 12), 0.8);
    double writing =
        s.shareWhere([](int r, int g, int b) { return r + g + b > 400; }, 0, 0.15, 1, 0.6);
    EXPECT_GT(writing, 0.003);
    EXPECT_EQ(s.share(240, 190, 40, 0.25, 0.9, 0.75, 0.97, 30), 0) << "no loading bar";

    // Headless, the run stops at the failure with the same code.
    auto h = wf::testing::runProcess(WF_BINARY, {"--headless", "--content", content.string(),
                                                 "--data-dir", (dir / "data2").string()});
    EXPECT_EQ(h.exitCode, 4) << h.err;
    EXPECT_NE(h.err.find("MainMenu.json"), std::string::npos) << h.err;
}

}  // namespace
