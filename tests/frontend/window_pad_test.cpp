// Window pad test: the pad-only scenario played through a virtual game controller that SDL
// reports like a real one, so the presses take the window's own event path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

TEST(WindowPad, FromTheFirstStartToDrivingLevelZeroAndBackWithAVirtualController) {
    fs::path dir = scratch("pad");
    fs::path script = dir / "pad.wfs";
    // A small window: the scenario is about the pad, and the frames are many.
    std::ofstream(script) << "resize 320 180\n"
                          << readFile(fs::path(WF_TEST_DIR) / "e2e" / "pad_only.wfs");
    Outcome r = runWindowed(dir, "--verbose --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    // The presses came from a game controller the window opened, not from the script's pad.
    EXPECT_NE(r.err.find("game controller: Wayfare virtual pad"), std::string::npos) << r.err;
}

}  // namespace
