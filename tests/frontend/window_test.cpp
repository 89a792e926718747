// Window tests: the real binary in a window on SDL's offscreen driver (real GL through EGL),
// judged by the colours of its screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/pref_store.h"
#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

TEST(Window, StartupSceneShowsTheSky) {
    fs::path dir = scratch("startup");
    Outcome r = runWindowed(dir, "--frames 10 --screenshot '" + (dir / "shot.png").string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "shot.png"));
    EXPECT_EQ(s.w, 1280);
    EXPECT_EQ(s.h, 720);
    EXPECT_GT(s.skyShare(0, 0.3), 0.95) << "the top of the start-up screen is sky";
}

TEST(Window, StreetShowsSkyRoadGroundShapesAndUi) {
    fs::path dir = scratch("street");
    Outcome r = runWindowed(
        dir, kTestContent + " --frames 5 --screenshot '" + (dir / "shot.png").string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "shot.png"));
    // Sky above the horizon (between the HUD pieces), none below it.
    EXPECT_GT(s.skyShare(0.2, 0.33), 0.9);
    EXPECT_LT(s.skyShare(0.6, 1.0), 0.01);
    // The road: a grey band in the bottom middle, lit and so a little darker than its colour.
    EXPECT_GT(s.share(100, 98, 104, 0.35, 0.85, 0.65, 1.0, 20), 0.8);
    // Lit ground on both sides of the road.
    EXPECT_GT(s.share(83, 150, 70, 0.0, 0.6, 0.12, 0.8, 30), 0.8);
    // The red house is somewhere left of the road, the blue tank to the right.
    EXPECT_GT(s.share(170, 40, 30, 0.2, 0.3, 0.45, 0.55, 50), 0.02);
    EXPECT_GT(s.share(40, 70, 170, 0.6, 0.3, 0.8, 0.55, 50), 0.02);
    // UI: the orange HUD panel at its rect, white title text on it, the yellow banner, the
    // half-full gauge (its right half is not drawn), and the magenta button.
    EXPECT_GT(s.share(255, 140, 0, 20 / 1280.0, 20 / 720.0, 340 / 1280.0, 100 / 720.0), 0.6);
    double title = s.share(255, 255, 255, 20 / 1280.0, 20 / 720.0, 340 / 1280.0, 100 / 720.0, 40);
    EXPECT_GT(title, 0.02);
    EXPECT_LT(title, 0.3);
    EXPECT_GT(s.share(255, 230, 0, 440 / 1280.0, 300 / 720.0, 840 / 1280.0, 420 / 720.0), 0.98);
    EXPECT_GT(s.share(25, 230, 230, 20 / 1280.0, 620 / 720.0, 170 / 1280.0, 660 / 720.0), 0.98);
    EXPECT_LT(s.share(25, 230, 230, 171 / 1280.0, 620 / 720.0, 320 / 1280.0, 660 / 720.0), 0.02);
    EXPECT_GT(s.share(230, 25, 153, 1000 / 1280.0, 600 / 720.0, 1240 / 1280.0, 680 / 720.0), 0.7);
}

TEST(Window, RenderScaleKeepsTheUiSharpAndTheWorldInPlace) {
    fs::path dir = scratch("scale");
    Outcome r = runWindowed(dir, kTestContent + " --render-scale 0.5 --frames 3 --screenshot '" +
                                     (dir / "shot.png").string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "shot.png"));
    EXPECT_EQ(s.w, 1280);
    EXPECT_GT(s.skyShare(0.2, 0.33), 0.9);
    EXPECT_GT(s.share(100, 98, 104, 0.35, 0.85, 0.65, 1.0, 20), 0.8);
    EXPECT_GT(s.share(255, 230, 0, 440 / 1280.0, 300 / 720.0, 840 / 1280.0, 420 / 720.0), 0.98);
}

// An opaque bar across the bottom hides the world under it, so the 3D pass leaves those rows
// out; the frame the bar goes, the world is there again, with no line left at its edge.
TEST(Window, AnOpaqueBottomBarHidesTheWorldUntilItGoes) {
    fs::path dir = scratch("dock");
    fs::path script = dir / "dock.wfs";
    std::ofstream(script) << "frames 3\n"
                             "screenshot " +
                                 (dir / "bar.png").string() +
                                 "\n"
                                 "tap 1120 60\n"
                                 "expect hidden /Canvas/Dock\n"
                                 "screenshot " +
                                 (dir / "gone.png").string() + "\n";
    Outcome r = runWindowed(dir, kTestContent + " --scene Dock --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot bar, gone;
    ASSERT_TRUE(bar.load(dir / "bar.png"));
    ASSERT_TRUE(gone.load(dir / "gone.png"));
    const double top = 600 / 720.0;
    EXPECT_GT(bar.share(51, 26, 153, 0, top, 1, 1, 4), 0.99);
    // The road just above the bar and, once it is gone, where it was.
    EXPECT_GT(bar.share(100, 98, 104, 0.4, 0.7, 0.6, top, 20), 0.8);
    EXPECT_GT(gone.share(100, 98, 104, 0.4, top - 0.01, 0.6, 1, 20), 0.8);
    EXPECT_LT(gone.share(51, 26, 153, 0, top, 1, 1, 4), 0.01);
}

TEST(Window, QualityOptionSetsTheLevelBeforeTheFirstFrame) {
    fs::path dir = scratch("quality");
    Outcome low = runWindowed(dir, kTestContent + " --quality 0 --frames 3 --screenshot '" +
                                       (dir / "low.png").string() + "'");
    SKIP_WITHOUT_GL(low);
    ASSERT_EQ(low.rc, 0) << low.err;
    // The lowest draws the 3D pass at under two fifths of the window, lights per vertex without
    // shadows; the highest draws it at full size, per pixel with the largest map.
    EXPECT_NE(low.err.find("(3D at 0.38; quality 0: light per vertex, no shadows)"),
              std::string::npos)
        << low.err;
    Outcome high = runWindowed(dir, kTestContent + " --quality 5 --frames 3");
    ASSERT_EQ(high.rc, 0) << high.err;
    EXPECT_NE(high.err.find("(3D at 1.00; quality 5: light per pixel, shadow map 2048)"),
              std::string::npos)
        << high.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "low.png"));
    EXPECT_GT(s.skyShare(0.2, 0.33), 0.9);
    Outcome bad = runWindowed(dir, kTestContent + " --quality 9 --frames 3");
    EXPECT_EQ(bad.rc, 2);
    EXPECT_NE(bad.err.find("--quality"), std::string::npos) << bad.err;
}

TEST(Window, MouseTapOnAButtonReachesItsHandler) {
    fs::path dir = scratch("tap");
    fs::path script = dir / "tap.wfs";
    std::ofstream(script) << "frames 2\n"
                             "expect visible /Canvas/Banner\n"
                             "tap 600 360\n"  // on the banner, which is no button: nothing happens
                             "expect visible /Canvas/Banner\n"
                             "tap 1120 640\n"  // the Close button
                             "expect hidden /Canvas/Banner\n"
                             "screenshot " +
                                 (dir / "after.png").string() + "\n";
    Outcome r = runWindowed(dir, kTestContent + " --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "after.png"));
    EXPECT_LT(s.share(255, 230, 0, 440 / 1280.0, 300 / 720.0, 840 / 1280.0, 420 / 720.0), 0.01)
        << "the banner is gone from the screen too";
}

// The game's own content, from its first run (no saved company yet).
const std::string kGame = "--content '" + std::string(WF_TEST_DIR) + "/../content'";

bool whiteish(int r, int g, int b) {
    return r > 225 && g > 225 && b > 225;
}
bool saturated(int r, int g, int b) {
    return std::max({r, g, b}) - std::min({r, g, b}) > 80;
}

TEST(Window, MenuShowsItsPanelsAndASkipLeadsToTheButtons) {
    fs::path dir = scratch("menu");
    fs::path script = dir / "menu.wfs";
    std::ofstream(script) << "frames 10\n"
                             "screenshot " +
                                 (dir / "first.png").string() +
                                 "\n"
                                 "tap 1150 665\n"  // Skip: no company now, a name later
                                 "frames 5\n"
                                 "screenshot " +
                                 (dir / "menu.png").string() + "\n";
    Outcome r = runWindowed(dir, kGame + " --scene MainMenu --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot first, menu;
    ASSERT_TRUE(first.load(dir / "first.png"));
    ASSERT_TRUE(menu.load(dir / "menu.png"));
    // A dark blue backdrop down the left side, where no panel sits.
    auto dark = [](int r, int g, int b) { return b >= r && std::max({r, g, b}) < 100; };
    EXPECT_GT(first.shareWhere(dark, 0, 0.3, 0.2, 0.7), 0.95);
    // The two light input fields in the middle, with placeholders on them.
    double fields = first.shareWhere(whiteish, 0.3, 0.15, 0.7, 0.4);
    EXPECT_GT(fields, 0.15);
    // The four coloured avatars: yellow, red, blue and green faces.
    EXPECT_GT(first.share(240, 195, 50, 0, 0, 1, 1, 40), 0.002);
    EXPECT_GT(first.share(220, 70, 45, 0, 0, 1, 1, 40), 0.002);
    EXPECT_GT(first.share(45, 110, 220, 0, 0, 1, 1, 40), 0.002);
    EXPECT_GT(first.share(55, 165, 85, 0, 0, 1, 1, 40), 0.002);
    // After the tap the fields are gone and the menu's coloured buttons fill the middle.
    EXPECT_LT(menu.shareWhere(whiteish, 0.3, 0.15, 0.7, 0.4), fields / 4);
    EXPECT_GT(menu.shareWhere(saturated, 0.38, 0.3, 0.62, 0.85), 0.4);
    // Under the avatar row and its caption, which reach down to about 0.37 of the height.
    EXPECT_GT(menu.shareWhere(dark, 0, 0.38, 0.2, 0.7), 0.9);
}

TEST(Window, HigherQualityLevelsGiveMovingThingsAShadow) {
    fs::path dir = scratch("shadow");
    fs::path script = dir / "drive.wfs";
    std::ofstream(script) << "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\n"
                             "wait 1.2\ncall gamePlay.ok\ndrive autopilot\nwait 2\n"
                             "screenshot " +
                                 (dir / "shot.png").string() + "\n";
    // Share of shadow-dark pixels around the bus, above the dashboard strip.
    auto darkAroundTheBus = [&](int quality, double& share) {
        Outcome r =
            runWindowed(dir, kGame + " --scene GamePlay --quality " + std::to_string(quality) +
                                 " --script '" + script.string() + "'");
        if (r.rc == 3) return false;
        EXPECT_EQ(r.rc, 0) << r.err;
        Shot s;
        EXPECT_TRUE(s.load(dir / "shot.png"));
        auto dark = [](int r, int g, int b) { return std::max({r, g, b}) < 55; };
        share = s.shareWhere(dark, 0.3, 0.3, 0.7, 0.85);
        return true;
    };
    double plain = 0, shaded = 0;
    // Levels 0 and 1 have no shadows; from 2 up the sun's shadow map.
    if (!darkAroundTheBus(1, plain)) GTEST_SKIP() << "no GL context on this machine";
    ASSERT_TRUE(darkAroundTheBus(3, shaded));
    // Dark parts of the bus itself (tyres, lamp housings) are there at every level; the shadow
    // adds to them.
    EXPECT_LT(plain, 0.03) << "no shadows at level 1";
    EXPECT_GT(shaded, plain + 0.01) << "the bus casts a shadow at level 3";
}

TEST(Window, DrivingFrameShowsSkyRoadGroundBusAndUi) {
    fs::path dir = scratch("drive");
    fs::path script = dir / "drive.wfs";
    std::ofstream(script) << "frames 10\n"
                             "key engine down\nframes 2\nkey engine up\n"
                             "key throttle down\nframes 60\n"
                             "screenshot " +
                                 (dir / "shot.png").string() + "\n";
    Outcome r = runWindowed(dir, kGame + " --scene GamePlay --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "shot.png"));
    EXPECT_GT(s.skyShare(0, 0.15), 0.9) << "sky over the top of the frame";
    EXPECT_LT(s.skyShare(0.6, 1.0), 0.01) << "no sky under the horizon";
    auto asphalt = [](int r, int g, int b) {
        return std::abs(r - g) < 14 && std::abs(g - b) < 16 && r > 45 && r < 120;
    };
    auto grass = [](int r, int g, int b) { return g > r + 25 && g > b + 25; };
    auto yellow = [](int r, int g, int b) { return r > 170 && g > 130 && b < 90 && r > b + 100; };
    EXPECT_GT(s.shareWhere(asphalt, 0, 0.45, 1, 0.85), 0.15) << "the road";
    EXPECT_GT(s.shareWhere(grass, 0, 0.3, 1, 0.85), 0.1) << "the ground beside it";
    EXPECT_GT(s.shareWhere(yellow, 0, 0.2, 1, 0.8), 0.005) << "the bus";
    // UI over the world: some light text in the lower part of the screen, drawn at full size.
    double text = s.shareWhere(whiteish, 0, 0.8, 1, 1);
    EXPECT_GT(text, 0.0005);
    EXPECT_LT(text, 0.2);
}

// A scene with one voice playing on awake (two seconds of quiet 8-bit WAV) and its words.
fs::path writeVoiceScene(const fs::path& dir) {
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "sounds");
    std::ofstream(content / "scenes" / "scenes.json") << R"({ "scenes": ["Voice"] })";
    std::ofstream(content / "scenes" / "Voice.json") << R"({ "scene": "Voice", "objects": [
  { "name": "Main Camera", "position": [0, 2, -5], "components": [ { "type": "Camera" } ] },
  { "name": "Ground", "components": [
      { "type": "Renderer", "shape": "plane", "size": [200, 1, 200], "color": [0.3, 0.55, 0.25] } ] },
  { "name": "Voice", "components": [ { "type": "AudioSource", "clip": "sounds/voice.wav",
      "playOnAwake": true, "subtitle": "Mind the gap between the bus and the kerb." } ] }
] })";
    const std::uint32_t rate = 8000, n = rate * 2;
    std::ofstream wav(content / "sounds" / "voice.wav", std::ios::binary);
    auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav.write("RIFF", 4);
    u32(36 + n);
    wav.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    wav.write("data", 4);
    u32(n);
    std::string quiet(n, char(128));
    wav.write(quiet.data(), std::streamsize(n));
    return content;
}

TEST(Window, APlayingVoiceIsCaptionedUnlessCaptionsAreOff) {
    fs::path dir = scratch("subtitles");
    fs::path content = writeVoiceScene(dir);
    auto shoot = [&](const std::string& name) {
        return runWindowed(dir, "--content '" + content.string() + "' --frames 10 --screenshot '" +
                                    (dir / name).string() + "'");
    };
    Outcome on = shoot("on.png");
    SKIP_WITHOUT_GL(on);
    ASSERT_EQ(on.rc, 0) << on.err;
    {
        auto prefs = wf::PrefStore::open(dir / "data" / wf::PrefStore::kFileName);
        ASSERT_TRUE(prefs->setInt("Subtitles", 0));
        ASSERT_TRUE(prefs->save());
    }
    Outcome off = shoot("off.png");
    ASSERT_EQ(off.rc, 0) << off.err;
    Shot a, b;
    ASSERT_TRUE(a.load(dir / "on.png"));
    ASSERT_TRUE(b.load(dir / "off.png"));
    // The caption: white words on a dark box low in the middle of the screen.
    double words = a.shareWhere(whiteish, 0.1, 0.8, 0.9, 0.97);
    EXPECT_GT(words, 0.005);
    EXPECT_LT(words, 0.2);
    auto dark = [](int r, int g, int bl) { return std::max({r, g, bl}) < 60; };
    EXPECT_GT(a.shareWhere(dark, 0.12, 0.88, 0.28, 0.93), 0.8);
    EXPECT_LT(b.shareWhere(whiteish, 0.1, 0.8, 0.9, 0.97), 0.0005);
    EXPECT_LT(b.shareWhere(dark, 0.12, 0.88, 0.28, 0.93), 0.05);
}

// A street seen ahead, with a red shed behind on the left, and two cameras looking back into two
// panels: one shown as a mirror, one as it is.
fs::path writeMirrorScene(const fs::path& dir) {
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "scenes.json") << R"({ "scenes": ["Mirror"] })";
    std::ofstream(content / "scenes" / "Mirror.json") << R"({ "scene": "Mirror", "objects": [
  { "name": "Main Camera", "position": [0, 2, 0], "components": [ { "type": "Camera" } ] },
  { "name": "Back", "position": [0, 2, 0], "rotation": [0, 180, 0], "children": [
      { "name": "MirrorCam", "components": [ { "type": "Camera", "fieldOfView": 40,
          "targetPanel": "/Canvas/MirrorA", "mirror": true } ] },
      { "name": "PlainCam", "components": [ { "type": "Camera", "fieldOfView": 40,
          "targetPanel": "/Canvas/PlainB" } ] },
      { "name": "HiddenCam", "components": [ { "type": "Camera", "fieldOfView": 40,
          "targetPanel": "/Canvas/HiddenC" } ] } ] },
  { "name": "Ground", "components": [
      { "type": "Renderer", "shape": "plane", "size": [400, 1, 400], "color": [0.3, 0.55, 0.25] } ] },
  { "name": "Shed", "position": [-6, 2, -20], "components": [
      { "type": "Renderer", "shape": "box", "size": [6, 4, 2], "color": [0.9, 0.1, 0.1] } ] },
  { "name": "Canvas", "components": [ { "type": "RectTransform", "size": [1280, 720, 0] } ], "children": [
      { "name": "MirrorA", "components": [
          { "type": "RectTransform", "position": [20, 20, 0], "size": [260, 140, 0] },
          { "type": "Image", "color": [0.1, 0.1, 0.1, 1] } ] },
      { "name": "PlainB", "components": [
          { "type": "RectTransform", "position": [1000, 20, 0], "size": [260, 140, 0] },
          { "type": "Image", "color": [0.1, 0.1, 0.1, 1] } ] },
      { "name": "HiddenC", "active": false, "components": [
          { "type": "RectTransform", "position": [510, 20, 0], "size": [260, 140, 0] },
          { "type": "Image", "color": [0.1, 0.1, 0.1, 1] } ] } ] }
] })";
    return content;
}

TEST(Window, PanelCamerasDrawTheSceneIntoTheirPanels) {
    fs::path dir = scratch("mirror");
    fs::path content = writeMirrorScene(dir);
    Outcome r = runWindowed(dir, "--content '" + content.string() + "' --frames 5 --screenshot '" +
                                     (dir / "shot.png").string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "shot.png"));
    // The shed's face towards the cameras is in its own shade: a dark red.
    auto red = [](int r, int g, int b) { return r > 70 && r > 3 * g && r > 3 * b; };
    auto grass = [](int r, int g, int b) { return g > r + 25 && g > b + 25; };
    auto panelGrey = [](int r, int g, int b) {
        return std::abs(r - 26) < 8 && std::abs(g - 26) < 8 && std::abs(b - 26) < 8;
    };
    const double W = 1280, H = 720;
    // The shed is behind the driver: not on the screen's own view at all.
    EXPECT_LT(s.shareWhere(red, 300 / W, 170 / H, 980 / W, 1), 0.0001);
    // Each shown panel holds the view back: ground in its lower half, sky above, none of the
    // panel's own grey.
    EXPECT_GT(s.skyShare(25 / H, 60 / H), 0.9);
    for (double x0 : {20.0, 1000.0}) {
        EXPECT_GT(s.shareWhere(grass, x0 / W, 115 / H, (x0 + 260) / W, 160 / H), 0.9) << x0;
        EXPECT_LT(s.shareWhere(panelGrey, x0 / W, 20 / H, (x0 + 260) / W, 160 / H), 0.01) << x0;
    }
    // Seen looking back, the shed on the left is on the right of the picture; the mirror
    // shows it on its left, as a left mirror does.
    EXPECT_GT(s.shareWhere(red, 20 / W, 20 / H, 150 / W, 160 / H), 0.05);
    EXPECT_LT(s.shareWhere(red, 150 / W, 20 / H, 280 / W, 160 / H), 0.002);
    EXPECT_GT(s.shareWhere(red, 1130 / W, 20 / H, 1260 / W, 160 / H), 0.05);
    EXPECT_LT(s.shareWhere(red, 1000 / W, 20 / H, 1130 / W, 160 / H), 0.002);
    // A hidden panel shows nothing, its camera's view neither: the sky of the screen is there.
    EXPECT_LT(s.shareWhere(grass, 510 / W, 20 / H, 770 / W, 160 / H), 0.01);
}

// The game's content in a scratch copy whose left mirror panel starts shown.
fs::path gameWithLeftMirrorShown(const fs::path& dir) {
    fs::path content = dir / "content";
    fs::copy(fs::path(WF_TEST_DIR) / ".." / "content", content, fs::copy_options::recursive);
    fs::path scene = content / "scenes" / "GamePlay.json";
    std::string text = readFile(scene);
    size_t at = text.find("\"name\": \"MirrorLeft\"");
    if (at == std::string::npos) return {};
    size_t off = text.find("\"active\": false,", at);
    if (off == std::string::npos || off - at > 80) return {};
    text.erase(off, std::string("\"active\": false,").size());
    std::ofstream(scene) << text;
    return content;
}

TEST(Window, TheBusLeftMirrorShowsTheStreetBehind) {
    fs::path dir = scratch("bus-mirror");
    fs::path content = gameWithLeftMirrorShown(dir);
    ASSERT_FALSE(content.empty()) << "the mirror panel is not where the scene keeps it";
    fs::path script = dir / "drive.wfs";
    std::ofstream(script) << "frames 10\n"
                             "key engine down\nframes 2\nkey engine up\n"
                             "key throttle down\nframes 60\n"
                             "screenshot " +
                                 (dir / "shot.png").string() + "\n";
    Outcome r = runWindowed(dir, "--content '" + content.string() +
                                     "' --scene GamePlay --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "shot.png"));
    const double W = 1280, H = 720;
    auto panelGrey = [](int r, int g, int b) {
        return std::abs(r - 26) < 8 && std::abs(g - 26) < 8 && std::abs(b - 26) < 8;
    };
    auto sky = [](int r, int g, int b) { return b > 150 && b > r + 40 && g > r; };
    auto grass = [](int r, int g, int b) { return g > r + 25 && g > b + 25; };
    EXPECT_LT(s.shareWhere(panelGrey, 20 / W, 20 / H, 280 / W, 160 / H), 0.05);
    EXPECT_GT(s.shareWhere(sky, 20 / W, 20 / H, 280 / W, 60 / H), 0.3) << "sky behind the bus";
    EXPECT_GT(s.shareWhere(grass, 20 / W, 100 / H, 280 / W, 160 / H), 0.05) << "the verge behind";
}

// A dark night street under weather: `weather` is the WeatherParticles component's JSON, or empty.
fs::path writeWeatherScene(const fs::path& dir, const std::string& weather, bool active = true) {
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "scenes.json") << R"({ "scenes": ["Weather"] })";
    std::ofstream(content / "scenes" / "Weather.json")
        << R"({ "scene": "Weather", "objects": [
  { "name": "Look", "components": [ { "type": "SceneLook", "skybox": "sky/night",
      "ambient": [0.2, 0.2, 0.25] } ] },
  { "name": "Main Camera", "position": [0, 2, 0], "components": [ { "type": "Camera" } ] },
  { "name": "Ground", "components": [
      { "type": "Renderer", "shape": "plane", "size": [400, 1, 400], "color": [0.1, 0.1, 0.12] } ] },
  { "name": "Weather", "active": )"
        << (active ? "true" : "false") << R"(, "components": [ )" << weather << R"( ] }
] })";
    return content;
}

double weatherShare(const fs::path& dir, const std::string& weather, bool active,
                    bool (*pred)(int, int, int), Outcome& run) {
    fs::path content = writeWeatherScene(dir, weather, active);
    fs::path shot = dir / (std::string(active ? "on" : "off") + ".png");
    run = runWindowed(dir, "--content '" + content.string() + "' --frames 20 --screenshot '" +
                               shot.string() + "'");
    Shot s;
    if (run.rc != 0 || !s.load(shot)) return -1;
    return s.shareWhere(pred, 0, 0, 1, 1);
}

TEST(Window, SnowFallsWhereTheSceneHasIt) {
    fs::path dir = scratch("snow");
    const std::string snow =
        R"({ "type": "WeatherParticles", "kind": "snow", "rate": 600, "area": [30, 15, 30] })";
    auto flake = [](int r, int g, int b) { return r > 150 && g > 150 && b > 160; };
    Outcome on, off;
    double with = weatherShare(dir, snow, true, flake, on);
    SKIP_WITHOUT_GL(on);
    ASSERT_EQ(on.rc, 0) << on.err;
    double without = weatherShare(dir, snow, false, flake, off);
    ASSERT_EQ(off.rc, 0) << off.err;
    EXPECT_GT(with, 0.003) << "white flakes over the dark night";
    EXPECT_LT(with, 0.3) << "flakes, not a white screen";
    EXPECT_LT(without, 0.0001) << "no weather object, no flakes";
}

TEST(Window, RainDrawsStreaksWhereTheSceneHasIt) {
    fs::path dir = scratch("rain");
    const std::string rain = R"({ "type": "WeatherParticles", "kind": "rain", "rate": 4000 })";
    auto streak = [](int r, int g, int b) { return r > 70 && b >= r && std::abs(r - g) < 25; };
    Outcome on, off;
    double with = weatherShare(dir, rain, true, streak, on);
    SKIP_WITHOUT_GL(on);
    ASSERT_EQ(on.rc, 0) << on.err;
    double without = weatherShare(dir, rain, false, streak, off);
    ASSERT_EQ(off.rc, 0) << off.err;
    EXPECT_GT(with, 0.003);
    EXPECT_LT(with, 0.3);
    EXPECT_LT(without, 0.0001);
}

// What SDL's disk driver wrote: the mixer's 16-bit samples, and how many of them are loud.
struct Recording {
    size_t samples = 0, loud = 0;
    int peak = 0;
};
Recording readRecording(const fs::path& file) {
    Recording r;
    std::ifstream in(file, std::ios::binary);
    std::int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) {
        ++r.samples;
        int a = std::abs(int(s));
        r.peak = std::max(r.peak, a);
        if (a > 500) ++r.loud;
    }
    return r;
}

TEST(Window, TheLevelMusicReallyReachesTheSoundDevice) {
    fs::path dir = scratch("sound");
    fs::path wav = dir / "out.raw";
    Outcome r = runWindowed(dir, kGame + " --scene GamePlay --frames 120",
                            "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + wav.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Recording rec = readRecording(wav);
    ASSERT_GT(rec.samples, 44100u / 2) << "the device ran for less than a quarter second";
    EXPECT_GT(rec.peak, 2000);
    EXPECT_GT(double(rec.loud) / double(rec.samples), 0.05) << "music is heard, not a click";

    // The same device with only a silent voice playing records silence, so the check above
    // tells sound from the mixer's zeros.
    fs::path quiet = scratch("sound-quiet");
    fs::path content = writeVoiceScene(quiet);
    fs::path raw = quiet / "out.raw";
    Outcome q = runWindowed(quiet, "--content '" + content.string() + "' --frames 60",
                            "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "'");
    ASSERT_EQ(q.rc, 0) << q.err;
    Recording silent = readRecording(raw);
    EXPECT_GT(silent.samples, 0u);
    EXPECT_EQ(silent.loud, 0u);
}

// The settings' volumes reach the whole mix: the same level recorded with the saved music, sound
// and voice volumes at 0 is far quieter than at 1. The volumes are set by one run and heard by the
// next, as a restart would.
TEST(Window, TheSavedVolumesSetTheLevelsRecordedMix) {
    auto record = [](const std::string& name, const char* volume, Outcome& out) {
        fs::path dir = scratch(name);
        fs::path script = dir / "volumes.wfs";
        std::ofstream(script) << "set pref Music " << volume << " float\nset pref Sound " << volume
                              << " float\nset pref Voice " << volume << " float\nquit\n";
        out = runWindowed(dir, kGame + " --headless --script '" + script.string() + "'");
        if (out.rc != 0) return Recording{};
        fs::path raw = dir / "out.raw";
        out = runWindowed(dir, kGame + " --scene GamePlay --frames 120",
                          "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "'");
        return readRecording(raw);
    };
    Outcome o1, o0;
    Recording full = record("mix-full", "1", o1);
    SKIP_WITHOUT_GL(o1);
    ASSERT_EQ(o1.rc, 0) << o1.err;
    Recording muted = record("mix-muted", "0", o0);
    ASSERT_EQ(o0.rc, 0) << o0.err;
    ASSERT_GT(muted.samples, 44100u / 2);
    EXPECT_GT(full.peak, 2000);
    EXPECT_LT(muted.peak * 10, full.peak) << "muted peak " << muted.peak << ", full " << full.peak;
    EXPECT_LT(muted.loud * 20, full.loud);
}

TEST(Window, WithoutADisplayItSaysHowToRunHeadless) {
    fs::path dir = scratch("nodisplay");
    fs::path err = dir / "stderr.txt";
    std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 '" +
        std::string(WF_BINARY) + "' --data-dir '" + (dir / "data").string() + "' 2>'" +
        err.string() + "' >/dev/null";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::string text = readFile(err);
    EXPECT_NE(text.find("--headless"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// The ads layer as a player sees it: the consent dialog over the start-up screen (a tap on
// Consent answers it), then the menu with its two top banners in their corners.
TEST(Window, ConsentDialogThenTheMenusBanners) {
    fs::path dir = scratch("ads");
    fs::path script = dir / "ads.wfs";
    std::ofstream(script) << "consent answer wait\n"
                             "wait 1.5\n"
                             "consent expect form\n"
                             "screenshot "
                          << (dir / "consent.png").string()
                          << "\n"
                             "tap 800 505\n"  // the Consent button
                             "consent expect noform\n"
                             "until /Canvas/ProfilePanel visible 8\n"
                             "wait 1\n"
                             "ads expect banners=topleft,topright\n"
                             "screenshot "
                          << (dir / "banners.png").string() << "\n";
    Outcome r = runWindowed(dir, "--script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot consent, banners;
    ASSERT_TRUE(consent.load(dir / "consent.png"));
    ASSERT_TRUE(banners.load(dir / "banners.png"));
    // The dialog: near-white in the middle, the blue Consent button at its lower right.
    EXPECT_GT(consent.share(252, 252, 254, 0.25, 0.25, 0.75, 0.35), 0.8);
    EXPECT_GT(consent.share(45, 108, 223, 0.52, 0.66, 0.73, 0.74), 0.6);
    // The banners: light, in the top corners (320 x 50 of 1280 x 720), the middle left alone.
    auto light = [](int r, int g, int b) { return r > 215 && g > 215 && b > 215; };
    EXPECT_GT(banners.shareWhere(light, 0.01, 0.01, 0.24, 0.06), 0.5);
    EXPECT_GT(banners.shareWhere(light, 0.76, 0.01, 0.99, 0.06), 0.5);
    EXPECT_LT(banners.shareWhere(light, 0.3, 0.01, 0.7, 0.06), 0.2);
}

// A rewarded ad's card over a scene of its own: dimmed surroundings, the card, its yellow "Ad"
// mark and its picture; the reward comes at the end, with no level to skip.
TEST(Window, RewardedAdCard) {
    fs::path dir = scratch("rewarded");
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "scenes.json") << R"({ "scenes": ["Ads"] })";
    std::ofstream(content / "scenes" / "Ads.json") << R"({ "scene": "Ads", "objects": [
      { "name": "Main Camera", "components": [ { "type": "Camera", "clearColor": [0.2, 0.6, 0.3, 1] } ] },
      { "name": "AdManager", "components": [ { "type": "AdmobAdManager" } ] },
      { "name": "Consent", "components": [ { "type": "GoogleMobileAdsConsentController" } ] } ] })";
    fs::path script = dir / "ads.wfs";
    std::ofstream(script) << "consent region notrequired\n"
                             "wait 1.5\n"
                             "call AdmobAdManager.ShowRewardedVideoAd\n"
                             "wait 2\n"
                             "ads expect rewarded\n"
                             "screenshot "
                          << (dir / "card.png").string()
                          << "\n"
                             "wait 3.2\n"
                             "ads expect none\n"
                             "expect log \"reward granted with no level running\"\n";
    Outcome r =
        runWindowed(dir, "--content '" + content.string() + "' --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot card;
    ASSERT_TRUE(card.load(dir / "card.png"));
    EXPECT_GT(card.share(250, 250, 252, 0.25, 0.12, 0.7, 0.25), 0.9);    // the card
    EXPECT_GT(card.share(255, 204, 0, 0.145, 0.115, 0.19, 0.165), 0.5);  // its "Ad" mark
    EXPECT_GT(card.share(45, 108, 223, 0.3, 0.47, 0.7, 0.52), 0.8);      // its picture
    auto dark = [](int r, int g, int b) { return r < 30 && g < 30 && b < 40; };
    EXPECT_GT(card.shareWhere(dark, 0, 0.3, 0.1, 0.6), 0.95);  // the green world is covered
}

TEST(Window, TheDashboardInTheChaseViewTheNearChaseAndFromTheDriversSeat) {
    fs::path dir = scratch("dashboard");
    fs::path script = dir / "cab.wfs";
    std::ofstream(script) << "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\nwait 1.2\n"
                             "call gamePlay.ok\ncall gamePlay.headlights\ncall gamePlay.radioBtn\n"
                             "drive autopilot\nwait 3\n"
                             "screenshot " +
                                 (dir / "chase.png").string() +
                                 "\n"
                                 "key camera down\nframes 1\nkey camera up\nwait 2\n"
                                 "screenshot " +
                                 (dir / "near.png").string() +
                                 "\n"
                                 "key camera down\nframes 1\nkey camera up\nframes 2\n"
                                 "screenshot " +
                                 (dir / "seat.png").string() + "\n";
    Outcome r = runWindowed(dir, kGame + " --scene GamePlay --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot chase, nearChase, seat;
    ASSERT_TRUE(chase.load(dir / "chase.png"));
    ASSERT_TRUE(nearChase.load(dir / "near.png"));
    ASSERT_TRUE(seat.load(dir / "seat.png"));
    for (const Shot* s : {&chase, &nearChase, &seat}) {
        // The button strip along the bottom: dark plates with light symbols, one lit (headlights).
        EXPECT_GT(s->share(38, 42, 50, 0, 0.86, 0.33, 1, 12), 0.25);
        EXPECT_GT(s->share(214, 218, 224, 0, 0.86, 0.33, 1, 20), 0.04);
        EXPECT_GT(s->share(110, 180, 255, 0, 0.86, 0.33, 1, 20), 0.01);
        // Two dials on their slate faces with white ticks and numbers, red needles.
        EXPECT_GT(s->share(64, 70, 84, 0.35, 0.76, 0.65, 0.98, 10), 0.2);
        EXPECT_GT(s->share(240, 240, 240, 0.35, 0.76, 0.65, 0.98, 30), 0.02);
        EXPECT_GT(s->share(255, 80, 50, 0.35, 0.76, 0.65, 0.98, 40), 0.002);
        // The radio panel with its blue track keys.
        EXPECT_GT(s->share(46, 92, 179, 0.66, 0.47, 0.8, 0.54, 30), 0.3);
    }
    // From behind, the bus's yellow back fills the middle; from the driver's seat it is gone
    // and the cab's grey pillars and roof edge frame the road.
    auto yellow = [](int r, int g, int b) { return r > 140 && g > 110 && b < 80 && r > b + 80; };
    EXPECT_GT(chase.shareWhere(yellow, 0.45, 0.45, 0.55, 0.7), 0.6);
    // The near chase, the camera button's first press: the same back, wider, over the road
    // that flanks it in the far chase.
    for (double x : {0.41, 0.57}) {
        EXPECT_GT(nearChase.shareWhere(yellow, x, 0.55, x + 0.02, 0.72), 0.4) << x;
        EXPECT_LT(chase.shareWhere(yellow, x, 0.55, x + 0.02, 0.72), 0.2) << x;
    }
    // (Below the road ahead, where the stop bays painted on it are yellow too.)
    EXPECT_LT(seat.shareWhere(yellow, 0.45, 0.6, 0.55, 0.7), 0.05);
    auto cabGrey = [](int r, int g, int b) {
        return std::max({r, g, b}) < 110 && std::min({r, g, b}) > 30 && b - r < 25;
    };
    EXPECT_GT(seat.shareWhere(cabGrey, 0.33, 0.19, 0.65, 0.26), 0.6);
    EXPECT_LT(chase.shareWhere(cabGrey, 0.33, 0.19, 0.65, 0.26), 0.3);
}

}  // namespace
