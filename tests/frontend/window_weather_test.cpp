// The weathers, the minimap, the intros' fades and the cameras' framing as a player sees them:
// the real binary in a window, judged by the colours of its screenshots.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/world/camera_position.h"
#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

const std::string kGame = "--content '" + std::string(WF_TEST_DIR) + "/../content'";

struct Mean {
    double r = 0, g = 0, b = 0;
    double distance(const Mean& o) const {
        return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
    }
};

Mean meanColour(const Shot& s, double x0, double y0, double x1, double y1) {
    Mean m;
    long n = 0;
    for (int y = int(y0 * s.h); y < int(y1 * s.h); ++y)
        for (int x = int(x0 * s.w); x < int(x1 * s.w); ++x) {
            const unsigned char* p = s.at(x, y);
            m.r += p[0], m.g += p[1], m.b += p[2];
            ++n;
        }
    if (n) m.r /= double(n), m.g /= double(n), m.b /= double(n);
    return m;
}

// The share of the most common colour, each channel cut to 4 bits.
double dominantShare(const Shot& s) {
    std::map<int, long> bins;
    long best = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* p = s.at(x, y);
            best = std::max(best, ++bins[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)]);
        }
    long all = long(s.w) * long(s.h);
    return all > 0 ? double(best) / double(all) : 1;
}

// The same moment of the first level's first shot in each weather, as the menu would set it.
TEST(WindowWeather, EachWeatherLooksItsOwnWay) {
    fs::path dir = scratch("weathers");
    std::map<std::string, Shot> shots;
    for (const char* w : {"sun", "rain", "snow"}) {
        fs::path png = dir / (std::string(w) + ".png");
        Outcome r = runWindowed(dir, kGame + " --scene GamePlay --level 0 --seed 3 --weather " + w +
                                         " --frames 150 --screenshot '" + png.string() + "'");
        SKIP_WITHOUT_GL(r);
        ASSERT_EQ(r.rc, 0) << r.err;
        ASSERT_TRUE(shots[w].load(png)) << w;
    }
    const Shot &sun = shots["sun"], &rain = shots["rain"], &snow = shots["snow"];
    Mean sunSky = meanColour(sun, 0.3, 0, 1, 0.2), rainSky = meanColour(rain, 0.3, 0, 1, 0.2),
         snowSky = meanColour(snow, 0.3, 0, 1, 0.2);
    EXPECT_GT(sunSky.b, sunSky.r + 40) << "a blue day sky";
    EXPECT_LT(std::abs(rainSky.b - rainSky.r), 30) << "a grey rain sky";
    EXPECT_LT((rainSky.r + rainSky.g + rainSky.b) / 3, (snowSky.r + snowSky.g + snowSky.b) / 3 - 20)
        << "rain clouds are darker than snow clouds";
    // The ground: green by sun and rain, white under snow.
    Mean sunGround = meanColour(sun, 0, 0.85, 0.5, 1),
         snowGround = meanColour(snow, 0, 0.85, 0.5, 1);
    EXPECT_GT(sunGround.g, sunGround.b + 30);
    EXPECT_GT(snowGround.b, 180) << "snow on the ground";
    EXPECT_GT(snowGround.r, 180);
    // Rain streaks and snowflakes: thin light lines or dots over the dark road and the sky.
    EXPECT_GT(rain.edgeShare(0.3, 0.0, 1.0, 0.3, 12),
              sun.edgeShare(0.3, 0.0, 1.0, 0.3, 12) + 0.005);
    EXPECT_GT(snow.edgeShare(0.3, 0.0, 1.0, 0.3, 12), sun.edgeShare(0.3, 0.0, 1.0, 0.3, 12) + 0.01);
    // Whole frames apart, pairwise.
    Mean a = meanColour(sun, 0, 0, 1, 1), b = meanColour(rain, 0, 0, 1, 1),
         c = meanColour(snow, 0, 0, 1, 1);
    EXPECT_GT(a.distance(b), 15);
    EXPECT_GT(a.distance(c), 40);
    EXPECT_GT(b.distance(c), 40);
}

// The map in the corner while driving: the bus's icon stays in the middle while the road below
// it moves by, at the default quality and at the lowest (whose draw distance is shorter than
// the map camera's height).
class WindowMinimap : public ::testing::TestWithParam<int> {};

TEST_P(WindowMinimap, ShowsTheBusMovingAlongTheRoad) {
    const int quality = GetParam();
    fs::path dir = scratch(quality < 0 ? "minimap" : "minimap" + std::to_string(quality));
    fs::path script = dir / "map.wfs";
    std::ofstream(script) << "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\nwait 1.2\n"
                             "call gamePlay.ok\nframes 2\n"
                             "screenshot " +
                                 (dir / "a.png").string() +
                                 "\n"
                                 "drive autopilot\nwait 5\n"
                                 "screenshot " +
                                 (dir / "b.png").string() +
                                 "\n"
                                 // Far enough on for the map to lay out the street anew.
                                 "drive off\nplace gamePlay.players[0] at "
                                 "/Levels/Level1/RouteEvents/Checkpoint1\nwait 1\nscreenshot " +
                                 (dir / "c.png").string() + "\n";
    std::string level = quality < 0 ? "" : " --quality " + std::to_string(quality);
    Outcome r = runWindowed(dir, kGame + " --scene GamePlay --level 0 --weather sun" + level +
                                     " --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot a, b, c;
    ASSERT_TRUE(a.load(dir / "a.png"));
    ASSERT_TRUE(b.load(dir / "b.png"));
    ASSERT_TRUE(c.load(dir / "c.png"));
    // The map's view: canvas (26, 252) to (210, 436) of 1280x720.
    const double x0 = 26 / 1280.0, y0 = 252 / 720.0, x1 = 210 / 1280.0, y1 = 436 / 720.0;
    auto icon = [](int r, int g, int b) { return r > 190 && g > 150 && b < 110; };
    auto road = [](int r, int g, int b) {
        return std::abs(r - g) < 16 && std::abs(g - b) < 18 && r > 40 && r < 130;
    };
    auto grass = [](int r, int g, int b) { return g > r + 20 && g > b + 20; };
    double cx0 = x0 + (x1 - x0) * 0.4, cx1 = x0 + (x1 - x0) * 0.6;
    double cy0 = y0 + (y1 - y0) * 0.35, cy1 = y0 + (y1 - y0) * 0.65;
    for (const Shot* s : {&a, &b, &c}) {
        EXPECT_GT(s->shareWhere(icon, cx0, cy0, cx1, cy1), 0.1) << "the bus icon in the middle";
        EXPECT_LT(s->shareWhere(icon, x0, y0, x1, y1), 0.2) << "and small";
        EXPECT_GT(s->shareWhere(road, x0, y0, x1, y1), 0.02) << "the road under it";
        EXPECT_GT(s->shareWhere(grass, x0, y0, x1, y1), 0.2) << "the ground beside it";
    }
    // The bus drove on: what lies under the map changed.
    auto changed = [&](const Shot& p, const Shot& q) {
        long differ = 0, all = 0;
        for (int y = int(y0 * p.h); y < int(y1 * p.h); ++y)
            for (int x = int(x0 * p.w); x < int(x1 * p.w); ++x, ++all) {
                const unsigned char *u = p.at(x, y), *v = q.at(x, y);
                differ +=
                    std::abs(u[0] - v[0]) + std::abs(u[1] - v[1]) + std::abs(u[2] - v[2]) > 60;
            }
        return double(differ) / double(all);
    };
    EXPECT_GT(changed(a, b), 0.05);
    EXPECT_GT(changed(b, c), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Quality, WindowMinimap, ::testing::Values(-1, 0));

// Every intro of the five levels, sampled every half second: no stretch of more than 1.5 s in
// which a frame is nearly all one colour (the black of a fade that does not lift).
class WindowIntro : public ::testing::TestWithParam<int> {};

TEST_P(WindowIntro, NeverShowsOneColourForLongerThanAFade) {
    const double lengths[] = {29.8, 29.5, 53.7, 17.9, 18.9};
    const int level = GetParam();
    fs::path dir = scratch("intro" + std::to_string(level));
    fs::path script = dir / "intro.wfs";
    int samples = int(std::ceil((lengths[level] + 1.5) / 0.5));
    {
        // Small frames: the test looks at colours, not detail, and stays quick.
        std::ofstream out(script);
        out << "resize 320 180\n";
        for (int i = 0; i < samples; ++i)
            out << "wait 0.5\nscreenshot " << (dir / ("s" + std::to_string(i) + ".png")).string()
                << "\n";
        out << "expect visible gamePlay.panels[0]\n";
    }
    Outcome r = runWindowed(dir, kGame + " --scene GamePlay --quality 0 --level " +
                                     std::to_string(level) + " --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    int run = 0, longest = 0, worstAt = -1, flatSeen = 0;
    for (int i = 0; i < samples; ++i) {
        Shot s;
        ASSERT_TRUE(s.load(dir / ("s" + std::to_string(i) + ".png"))) << i;
        bool flat = dominantShare(s) > 0.95;
        flatSeen += flat;
        run = flat ? run + 1 : 0;
        if (run > longest) longest = run, worstAt = i;
    }
    // A run of n flat samples half a second apart lasted at least (n - 1) / 2 seconds.
    EXPECT_LE((longest - 1) * 0.5, 1.5)
        << longest << " flat frames in a row, the last at sample " << worstAt;
    EXPECT_LE(flatSeen, 4) << "only the darkest moments of the dips";
}

INSTANTIATE_TEST_SUITE_P(FiveLevels, WindowIntro, ::testing::Range(0, 5));

// The chase camera keeps the width of its shot when the window changes shape. (The offscreen
// driver's surface keeps its first size, so the shapes stay inside 1280x720.)
TEST(WindowWeather, TheCameraKeepsTheShotsWidthOnEveryWindowShape) {
    fs::path dir = scratch("shapes");
    fs::path script = dir / "shapes.wfs";
    struct Shape {
        int w, h;
        const char* name;
    };
    const Shape shapes[] = {{1280, 720, "16x9"}, {960, 720, "4x3"}, {1260, 540, "21x9"}};
    {
        std::ofstream out(script);
        // Driving, the camera settled behind the bus standing at its start.
        out << "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\nwait 1.2\ncall "
               "gamePlay.ok\nwait 3\n";
        for (const Shape& s : shapes) {
            char fov[32];
            std::snprintf(fov, sizeof fov, "%.4f",
                          double(wf::CameraPosition::verticalFor(53.4f, s.w, s.h)));
            out << "resize " << s.w << " " << s.h << "\nframes 2\n"
                << "expect field /RccCamera/Camera:Camera.fieldOfView " << fov << "\n"
                << "screenshot " << (dir / (std::string(s.name) + ".png")).string() << "\n";
        }
    }
    Outcome r =
        runWindowed(dir, kGame + " --scene GamePlay --level 0 --script '" + script.string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    // The back of the bus covers the same share of the width in every shape: the widest run
    // of the bus's yellow along a row.
    auto yellow = [](const unsigned char* p) {
        return p[0] > 150 && p[1] > 110 && p[2] < 90 && p[0] > p[2] + 90;
    };
    std::vector<double> widths;
    for (const Shape& sh : shapes) {
        Shot s;
        ASSERT_TRUE(s.load(dir / (std::string(sh.name) + ".png")));
        ASSERT_EQ(s.w, sh.w);
        int widest = 0;
        for (int y = int(0.3 * s.h); y < int(0.75 * s.h); ++y) {
            int lo = s.w, hi = -1;
            for (int x = int(0.2 * s.w); x < int(0.8 * s.w); ++x)
                if (yellow(s.at(x, y))) lo = std::min(lo, x), hi = std::max(hi, x);
            widest = std::max(widest, hi - lo + 1);
        }
        ASSERT_GT(widest, 20) << sh.name << ": the bus is in the shot";
        widths.push_back(double(widest) / s.w);
    }
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_NEAR(widths[i], widths[0], 0.02) << shapes[i].name << " against 16:9";
}

}  // namespace
