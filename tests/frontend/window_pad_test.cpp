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

// The consent form by the pad in a window: the ring goes to "Consent", A answers.
TEST(WindowPad, TheConsentFormAnswersToThePadWithARingOnTheFocusedAnswer) {
    fs::path dir = scratch("pad-consent");
    fs::path script = dir / "consent.wfs";
    std::ofstream(script) << "consent answer wait\nwait 1.5\nconsent expect form\n"
                             "pad right down\npad right up\nframes 2\nscreenshot "
                          << (dir / "ring.png").string()
                          << "\npad a down\npad a up\nconsent expect noform\n"
                             "expect pref consent.choice 1\n";
    Outcome r = runWindowed(dir, "--script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "ring.png"));
    // The yellow ring just outside the blue Consent button (650..950 x 470..540 of 1280x720),
    // none round "Do not consent" (330..630).
    auto ringYellow = [](int r, int g, int b) { return r > 220 && g > 180 && b < 110; };
    EXPECT_GT(s.shareWhere(ringYellow, 645.0 / 1280, 460.0 / 720, 955.0 / 1280, 472.0 / 720), 0.12);
    EXPECT_LT(s.shareWhere(ringYellow, 325.0 / 1280, 460.0 / 720, 635.0 / 1280, 472.0 / 720), 0.02);
}

}  // namespace
