// UiAtlas geometry: the visible box of a sprite, and textured rects cut to it without moving
// what they show.
#include "frontend/ui_atlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace wf {
namespace {

// A w x h sprite, clear except for the texels in [x0, x1) x [y0, y1).
std::vector<unsigned char> sprite(int w, int h, int x0, int y0, int x1, int y1) {
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = 255;
    return px;
}

TEST(UiAtlas, TheVisibleBoxKeepsWhatAFilteredSampleCanReach) {
    struct Case {
        const char* what;
        int w, h, x0, y0, x1, y1;
        SpriteBox want;
    };
    const Case cases[] = {
        {"opaque to its edges", 16, 8, 0, 0, 16, 8, {0, 0, 1, 1}},
        // Texels 4..11 of 16: 1.5 texels more on each side.
        {"a clear margin", 16, 16, 4, 4, 12, 12, {2.5f / 16, 2.5f / 16, 13.5f / 16, 13.5f / 16}},
        {"a thin needle", 64, 64, 30, 2, 34, 40, {28.5f / 64, 0.5f / 64, 35.5f / 64, 41.5f / 64}},
        {"one texel in a corner", 8, 8, 7, 0, 8, 1, {5.5f / 8, 0, 1, 2.5f / 8}},
    };
    for (const Case& c : cases) {
        auto px = sprite(c.w, c.h, c.x0, c.y0, c.x1, c.y1);
        SpriteBox b = visibleBox(px.data(), c.w, c.h);
        EXPECT_FLOAT_EQ(b.u0, c.want.u0) << c.what;
        EXPECT_FLOAT_EQ(b.v0, c.want.v0) << c.what;
        EXPECT_FLOAT_EQ(b.u1, c.want.u1) << c.what;
        EXPECT_FLOAT_EQ(b.v1, c.want.v1) << c.what;
    }
    auto clear = sprite(8, 8, 0, 0, 0, 0);
    EXPECT_TRUE(visibleBox(clear.data(), 8, 8).empty()) << "a clear sprite shows nothing";
}

TEST(UiAtlas, ARectCutToTheBoxShowsTheSameTexelsWhereItStillDraws) {
    const SpriteBox box{0.25f, 0.5f, 0.75f, 1};
    struct Case {
        const char* what;
        TexturedRect in;
        bool shows;
        TexturedRect want;
    };
    const Case cases[] = {
        {"whole sprite",
         {0, 0, 100, 200, 0, 0, 1, 1},
         true,
         {25, 100, 75, 200, 0.25f, 0.5f, 0.75f, 1}},
        // A bar filled to 40 %: the box starts inside it, ends past its end.
        {"left 40 %",
         {10, 0, 50, 100, 0, 0, 0.4f, 1},
         true,
         {35, 50, 50, 100, 0.25f, 0.5f, 0.4f, 1}},
        // Mirrored: the screen's left shows u = 1.
        {"mirrored", {0, 0, 100, 100, 1, 0, 0, 1}, true, {25, 50, 75, 100, 0.75f, 0.5f, 0.25f, 1}},
        {"filled short of the box", {0, 0, 20, 100, 0, 0, 0.2f, 1}, false, {}},
        {"inside the box already",
         {0, 0, 10, 10, 0.3f, 0.6f, 0.7f, 0.9f},
         true,
         {0, 0, 10, 10, 0.3f, 0.6f, 0.7f, 0.9f}},
    };
    for (const Case& c : cases) {
        TexturedRect r = c.in;
        ASSERT_EQ(cutToBox(r, box), c.shows) << c.what;
        if (!c.shows) continue;
        EXPECT_FLOAT_EQ(r.ax, c.want.ax) << c.what;
        EXPECT_FLOAT_EQ(r.ay, c.want.ay) << c.what;
        EXPECT_FLOAT_EQ(r.bx, c.want.bx) << c.what;
        EXPECT_FLOAT_EQ(r.by, c.want.by) << c.what;
        EXPECT_FLOAT_EQ(r.u0, c.want.u0) << c.what;
        EXPECT_FLOAT_EQ(r.v0, c.want.v0) << c.what;
        EXPECT_FLOAT_EQ(r.u1, c.want.u1) << c.what;
        EXPECT_FLOAT_EQ(r.v1, c.want.v1) << c.what;
        // Any screen point of the cut rect maps to the texel it mapped to before.
        float px = (r.ax + r.bx) / 2, py = (r.ay + r.by) / 2;
        auto u = [](const TexturedRect& t, float x) {
            return t.u0 + (x - t.ax) / (t.bx - t.ax) * (t.u1 - t.u0);
        };
        auto v = [](const TexturedRect& t, float y) {
            return t.v0 + (y - t.ay) / (t.by - t.ay) * (t.v1 - t.v0);
        };
        EXPECT_NEAR(u(r, px), u(c.in, px), 1e-6) << c.what;
        EXPECT_NEAR(v(r, py), v(c.in, py), 1e-6) << c.what;
    }
    TexturedRect any{0, 0, 10, 10, 0, 0, 1, 1};
    EXPECT_FALSE(cutToBox(any, SpriteBox{0, 0, 0, 0})) << "a clear sprite draws nothing";
}

}  // namespace
}  // namespace wf
