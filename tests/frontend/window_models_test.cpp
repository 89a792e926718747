// Window tests of models and light: a textured, lit model against the same bus as a flat box,
// the placeholder for a missing and a broken model, a model drawn whole against its parts drawn
// one by one, and night with a lamp.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

struct Picture {
    Outcome run;
    Shot shot;
};

Picture take(const std::string& name, const std::string& scene, const std::string& extra = "") {
    fs::path dir = scratch(name);
    Picture p;
    p.run = runWindowed(dir, kTestContent + " --scene " + scene + " --frames 6 " + extra +
                                 " --screenshot '" + (dir / "shot.png").string() + "'");
    if (p.run.rc == 0) {
        EXPECT_TRUE(p.shot.load(dir / "shot.png"));
    }
    return p;
}

// The model bus stands left of the middle, the box of the same size and colour right of it.
constexpr double kModelBox[] = {0.29, 0.37, 0.48, 0.57};
constexpr double kShapeBox[] = {0.52, 0.37, 0.62, 0.57};

TEST(WindowModels, ATexturedLitModelShowsMoreColoursAndEdgesThanAFlatShape) {
    // Drawn at the window's size: the default level's half-size image, stretched, blurs the
    // texture's detail and spreads the box's outline, and this compares the two models' detail.
    Picture p = take("models", "Models", "--render-scale 1");
    SKIP_WITHOUT_GL(p.run);
    ASSERT_EQ(p.run.rc, 0) << p.run.err;
    const Shot& s = p.shot;
    int modelColours = s.distinctColours(kModelBox[0], kModelBox[1], kModelBox[2], kModelBox[3]);
    int shapeColours = s.distinctColours(kShapeBox[0], kShapeBox[1], kShapeBox[2], kShapeBox[3]);
    EXPECT_GT(modelColours, 2 * shapeColours) << modelColours << " against " << shapeColours;
    double modelEdges = s.edgeShare(kModelBox[0], kModelBox[1], kModelBox[2], kModelBox[3]);
    double shapeEdges = s.edgeShare(kShapeBox[0], kShapeBox[1], kShapeBox[2], kShapeBox[3]);
    EXPECT_GT(modelEdges, 2 * shapeEdges + 0.01) << modelEdges << " against " << shapeEdges;
    // The livery's red stripe is on the model's side.
    auto red = [](int r, int g, int b) { return r > 140 && g < 70 && b < 70; };
    EXPECT_GT(s.shareWhere(red, kModelBox[0], kModelBox[1], kModelBox[2], kModelBox[3]), 0.02);
    // The missing and the broken model: each one log line, each a magenta placeholder, and the
    // game ran on to its last frame.
    EXPECT_NE(p.run.err.find("model models/no_such_model.glb: not found; drawing a placeholder"),
              std::string::npos)
        << p.run.err;
    EXPECT_NE(p.run.err.find("model models/broken_cut.glb: not a readable glTF binary"),
              std::string::npos)
        << p.run.err;
    auto magenta = [](int r, int g, int b) { return r > 180 && b > 180 && g < 60; };
    EXPECT_GT(s.shareWhere(magenta, 0.38, 0.3, 0.46, 0.4), 0.05)
        << "the missing model's placeholder";
    EXPECT_GT(s.shareWhere(magenta, 0.54, 0.3, 0.62, 0.4), 0.05)
        << "the broken model's placeholder";
}

TEST(WindowModels, NightIsDarkAndALampLightsTheGroundUnderIt) {
    Picture day = take("day", "Models");
    SKIP_WITHOUT_GL(day.run);
    // At full size: the bulb is a few pixels, which a stretched smaller image blurs away.
    Picture night = take("night", "ModelsNight", "--render-scale 1");
    ASSERT_EQ(night.run.rc, 0) << night.run.err;
    double dayAll = day.shot.meanBrightness(0, 0, 1, 1),
           nightAll = night.shot.meanBrightness(0, 0, 1, 1);
    EXPECT_LT(nightAll, dayAll * 0.4) << nightAll << " at night, " << dayAll << " by day";
    // The ground right of the road by the lamp, against the same ground on the far left.
    double pool = night.shot.meanBrightness(0.64, 0.42, 0.8, 0.52);
    double dark = night.shot.meanBrightness(0.02, 0.42, 0.18, 0.52);
    EXPECT_GT(pool, dark * 1.6 + 4) << pool << " in the lamp's light, " << dark << " away from it";
    // The lamp's bulb glows, by day and by night.
    auto glow = [](int r, int g, int b) { return r > 200 && g > 180 && b > 110; };
    EXPECT_GT(night.shot.shareWhere(glow, 0.59, 0.26, 0.63, 0.3), 0.05);
    // Light per vertex (the cheapest level) still gives the night, without the lamp's pool.
    Picture cheap = take("cheap", "ModelsNight", "--quality 0");
    ASSERT_EQ(cheap.run.rc, 0) << cheap.run.err;
    EXPECT_LT(cheap.shot.meanBrightness(0, 0, 1, 1), dayAll * 0.4);
}

// The mean brightness of the square `r` metres from (x, y, z) to each side, in a shot taken from
// 60 m straight above the origin with a 60 degree field of view.
double fromAbove(const Shot& s, double x, double y, double z, double r) {
    const double halfHigh = std::tan(30 * 3.14159265 / 180), aspect = double(s.w) / s.h;
    double u = 0.5 + x / (2 * (60 - y) * halfHigh * aspect),
           v = 0.5 - z / (2 * (60 - y) * halfHigh);
    double du = r / (2 * (60 - y) * halfHigh * aspect), dv = r / (2 * (60 - y) * halfHigh);
    return s.meanBrightness(u - du, v - dv, u + du, v + dv);
}

// Sixteen lamps in a square, seen from 60 m straight above: each lights its own pool of the
// ground, not only the nearest few; the top of a pillar above the lamps stays in the dark.
TEST(WindowModels, EveryLampOfAStreetLightsItsPoolAndNothingAboveIt) {
    Picture p = take("grid", "LampGrid", "--render-scale 1");
    SKIP_WITHOUT_GL(p.run);
    ASSERT_EQ(p.run.rc, 0) << p.run.err;
    const Shot& s = p.shot;
    auto at = [&](double x, double y, double z, double r) { return fromAbove(s, x, y, z, r); };
    double gap = at(0, 0, 0, 1.5);
    for (double x : {-24, -8, 8, 24})
        for (double z : {-24, -8, 8, 24}) {
            if (x == 8 && z == 8) continue;  // the pillar stands in this pool
            double pool = at(x, 0, z, 1.5);
            EXPECT_GT(pool, gap * 1.6 + 8) << "under the lamp at " << x << ", " << z;
        }
    // The pillar's top, 12 m up beside a lamp 5 m up, against the ground under that lamp.
    double pillarTop = at(11, 12, 8, 0.6), ground = at(6.5, 0, 8, 0.6);
    EXPECT_LT(pillarTop, ground * 0.75) << pillarTop << " on top, " << ground << " below";
}

// A model's finely cut floor takes the lamps' light per vertex, one long quad per pixel (at the
// default level, light per vertex): under a lamp each shows the same pool, and a fine floor
// above its lamp stays dark.
TEST(WindowModels, ALampLightsAFinelyCutModelAsItLightsOneOfLongTriangles) {
    Picture p = take("floors", "LampFloors", "--render-scale 1");
    SKIP_WITHOUT_GL(p.run);
    ASSERT_EQ(p.run.rc, 0) << p.run.err;
    const Shot& s = p.shot;
    struct Floor {
        const char* name;
        double x, y, z;
    };
    const Floor floors[] = {{"tiles", -12, 0, 6}, {"slab", 12, 0, 6}};
    double pools[2];
    for (int i = 0; i < 2; ++i) {
        const Floor& f = floors[i];
        pools[i] = fromAbove(s, f.x, f.y, f.z, 1.5);
        // Beyond the pool's rim (7.5 m from under the lamp), still on the floor.
        double rim = fromAbove(s, f.x + 6.5, f.y, f.z + 6.5, 1);
        EXPECT_GT(pools[i], rim * 1.6 + 8)
            << f.name << ": " << pools[i] << " under the lamp, " << rim << " past the pool";
    }
    EXPECT_NEAR(pools[0], pools[1], 0.15 * pools[1]) << "the tiles' pool against the slab's";
    double high = fromAbove(s, 0, 12, -16, 1.5);
    EXPECT_LT(high, pools[0] * 0.5) << high << " on the floor 7 m over its lamp";
}

// At night an unlit shape keeps its own colour where a lit one of the same colour is dark, at
// the default level (light per vertex) and at the highest (per pixel); one only maps draw stays
// out of the street's view.
TEST(WindowModels, UnlitShapesKeepTheirColourAtNightAndMapOnlyOnesStayOffTheStreet) {
    for (const char* quality : {"", "5"}) {
        std::string level = *quality ? std::string(" --quality ") + quality : "";
        Picture p = take(std::string("icons") + quality, "MapIcons", "--render-scale 1" + level);
        SKIP_WITHOUT_GL(p.run);
        ASSERT_EQ(p.run.rc, 0) << p.run.err;
        const Shot& s = p.shot;
        auto yellow = [](int r, int g, int b) { return r > 220 && g > 170 && b < 100; };
        auto share = [&](double x, double z) {
            const double halfHigh = std::tan(30 * 3.14159265 / 180), aspect = double(s.w) / s.h;
            double u = 0.5 + x / (2 * 59 * halfHigh * aspect), v = 0.5 - z / (2 * 59 * halfHigh);
            double du = 2 / (2 * 59 * halfHigh * aspect), dv = 2 / (2 * 59 * halfHigh);
            return s.shareWhere(yellow, u - du, v - dv, u + du, v + dv);
        };
        EXPECT_GT(share(-12, 0), 0.9) << "the unlit box, quality '" << quality << "'";
        EXPECT_LT(share(12, 0), 0.05) << "the lit box, quality '" << quality << "'";
        EXPECT_LT(share(0, 16), 0.05) << "the map-only box, quality '" << quality << "'";
    }
}

}  // namespace

namespace {

// A model drawn whole (its parts and materials in a few draws, each part posed from a palette)
// looks as the same model drawn part by part, as its root node is: the livery's texture and
// tint, a plain door, glass in the windscreen and in the open door, a turned wheel, one lamp lit
// and one switched off. At the default quality and at the first one lit per pixel, where the
// standing bus also casts.
TEST(WindowModels, AModelDrawnWholeLooksAsItsPartsDrawnOneByOne) {
    for (const char* quality : {"3", "4"}) {
        SCOPED_TRACE(std::string("quality ") + quality);
        const std::string level = std::string(" --quality ") + quality;
        Picture whole = take(std::string("whole") + quality, "BusWhole", level);
        SKIP_WITHOUT_GL(whole.run);
        ASSERT_EQ(whole.run.rc, 0) << whole.run.err;
        Picture parts = take(std::string("parts") + quality, "BusParts", level);
        ASSERT_EQ(parts.run.rc, 0) << parts.run.err;
        const Shot &a = whole.shot, &b = parts.shot;
        ASSERT_EQ(a.px.size(), b.px.size());
        // Only a shadow texel's edge may round the other way.
        int differ = 0;
        for (size_t i = 0; i < a.px.size(); i += 3)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(a.px[i + c]) - int(b.px[i + c])) > 10) {
                    ++differ;
                    break;
                }
        EXPECT_LT(differ, a.w * a.h / 5000) << differ << " pixels differ";
        // And there is a bus to compare: its tinted livery, the lit lamp, not the unlit one.
        auto livery = [](int r, int g, int b) { return g > 90 && g > b + 40 && r > b + 20; };
        EXPECT_GT(a.shareWhere(livery, 0.35, 0.2, 0.85, 0.75), 0.06);
        auto glow = [](int r, int g, int b) { return r > 235 && g > 235 && b > 225; };
        EXPECT_GT(a.shareWhere(glow, 0.74, 0.58, 0.8, 0.66), 0.1);
        EXPECT_EQ(a.shareWhere(glow, 0.62, 0.58, 0.68, 0.66), 0);
    }
}

// The game's night route (level index 3) against its first level, seen from the chase camera
// with the headlights switched on.
TEST(WindowModels, TheNightRouteIsDarkWithLitLampsAndHeadlights) {
    const std::string game =
        "--content '" + std::string(WF_TEST_DIR) + "/../content' --scene GamePlay";
    fs::path dir = scratch("nightroute");
    fs::path script = dir / "night.wfs";
    std::ofstream(script)
        << "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\nwait 1.2\n"
           "call gamePlay.ok\nkey lights down\nframes 2\nkey lights up\nframes 30\n";
    auto shoot = [&](int level, Shot& s) {
        fs::path shot = dir / ("level" + std::to_string(level) + ".png");
        Outcome r =
            runWindowed(dir, game + " --level " + std::to_string(level) + " --script '" +
                                 script.string() + "' --screenshot '" + shot.string() + "'");
        if (r.rc == 0) {
            EXPECT_TRUE(s.load(shot));
        }
        return r;
    };
    Shot day, night;
    Outcome r = shoot(0, day);
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(shoot(3, night).rc, 0);
    // The world between the top of the screen and the dashboard.
    double d = day.meanBrightness(0, 0.05, 1, 0.7), n = night.meanBrightness(0, 0.05, 1, 0.7);
    EXPECT_LT(n, d * 0.4) << n << " at night, " << d << " by day";
    // Warm lamp light: the street lamps' heads and their pools, the road in the headlights.
    auto warm = [](int r, int g, int b) { return r > 60 && r > b + 20 && g > b; };
    EXPECT_GT(night.shareWhere(warm, 0.2, 0.2, 0.8, 0.6), 0.01);
    // The buildings' lit windows glow above the street, warm and bright in the dark.
    auto litWindow = [](int r, int g, int b) {
        return r > 200 && g > 150 && b < 150 && r > b + 70;
    };
    double litNight = night.shareWhere(litWindow, 0, 0.02, 1, 0.3);
    double litDay = day.shareWhere(litWindow, 0, 0.02, 1, 0.3);
    EXPECT_GT(litNight, 4 * litDay + 0.02) << litNight << " at night, " << litDay << " by day";
    // The road just ahead of the bus is lit by its headlights more than the road beside it.
    EXPECT_GT(night.meanBrightness(0.47, 0.36, 0.53, 0.4),
              night.meanBrightness(0.3, 0.5, 0.36, 0.55) + 6);
    // The map's bus icon in the middle of its view (canvas 26, 252 to 210, 436) is as yellow by
    // night as by day: the map's icons are unlit.
    auto icon = [](int r, int g, int b) { return r > 190 && g > 150 && b < 110; };
    const double x0 = 26 / 1280.0, y0 = 252 / 720.0, x1 = 210 / 1280.0, y1 = 436 / 720.0;
    const double cx0 = x0 + (x1 - x0) * 0.4, cx1 = x0 + (x1 - x0) * 0.6;
    const double cy0 = y0 + (y1 - y0) * 0.35, cy1 = y0 + (y1 - y0) * 0.65;
    for (const Shot* s : {&day, &night})
        EXPECT_GT(s->shareWhere(icon, cx0, cy0, cx1, cy1), 0.1)
            << "the bus icon " << (s == &day ? "by day" : "at night");
}

}  // namespace
