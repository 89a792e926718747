// uncoveredRects: the window less what opaque panels cover, pixel for pixel, in few rectangles.
#include "frontend/screen_cover.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace wf {
namespace {

// Every pixel is either covered or in exactly one of the rectangles left, never both.
void expectExactCover(int w, int h, const std::vector<PixelRect>& covered,
                      const std::vector<PixelRect>& left, const char* what) {
    // One counter for each pixel, row by row, so pixel (x, y) sits at y * w + x. Counting instead
    // of flagging lets two rectangles left over the same pixel show up as 2.
    std::vector<int> hits(size_t(w) * size_t(h), 0);
    std::vector<bool> hidden(hits.size(), false);
    // Covered panels may stick out of the window, so they are clipped before they index the grid.
    // An empty or reversed one marks nothing, since its loops never run.
    for (const PixelRect& r : covered)
        for (int y = std::max(r.y0, 0); y < std::min(r.y1, h); ++y)
            for (int x = std::max(r.x0, 0); x < std::min(r.x1, w); ++x)
                hidden[size_t(y) * size_t(w) + size_t(x)] = true;
    for (const PixelRect& r : left) {
        ASSERT_FALSE(r.empty()) << what;
        // Must hold before the loops below, which index hits without clipping. A failed ASSERT
        // leaves this helper only; the calling test goes on.
        ASSERT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= w && r.y1 <= h) << what;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) ++hits[size_t(y) * size_t(w) + size_t(x)];
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * size_t(w) + size_t(x);
            // A 0 on an open pixel is a gap, a 2 an overlap, and a 1 on a hidden pixel a rectangle
            // reaching under a panel.
            ASSERT_EQ(hits[i], hidden[i] ? 0 : 1) << what << ": pixel " << x << "," << y;
        }
}

TEST(ScreenCover, WhatIsLeftIsEveryUncoveredPixelOnceInFewRectangles) {
    struct Case {
        const char* what;
        std::vector<PixelRect> covered;
        // The exact number expected, not an upper bound.
        size_t rects;
    };
    // The overlapping case comes to 5 only if pieces join downwards: x 20 to 64 is open from y 5
    // to 12, one piece, though x 0 to 5 beside it opens only at y 10.
    const Case cases[] = {
        {"nothing covered: the whole window", {}, 1},
        {"a strip across the bottom", {{0, 50, 64, 64}}, 1},
        {"a panel in the middle: above, beside it twice, below", {{20, 20, 40, 30}}, 4},
        {"a panel on the strip, a map at the left, a button at a corner",
         {{0, 50, 64, 64}, {20, 40, 44, 50}, {2, 10, 14, 22}, {56, 0, 64, 6}},
         7},
        {"overlapping and outside the window",
         {{-5, -5, 10, 10}, {5, 5, 20, 12}, {60, 60, 90, 90}},
         5},
        {"the whole window", {{0, 0, 64, 64}}, 0},
        {"empty rectangles cover nothing", {{10, 10, 10, 20}, {30, 30, 40, 30}}, 1},
    };
    for (const Case& c : cases) {
        auto left = uncoveredRects(64, 64, c.covered);
        expectExactCover(64, 64, c.covered, left, c.what);
        EXPECT_EQ(left.size(), c.rects) << c.what;
    }
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> at(-10, 70);
    for (int round = 0; round < 200; ++round) {
        std::vector<PixelRect> covered;
        for (int i = 0; i < round % 7; ++i) {
            int x = at(rng), y = at(rng);
            // The extents run from -5 to 35, so some panels are empty or reversed and must cover
            // nothing.
            covered.push_back({x, y, x + at(rng) / 2, y + at(rng) / 2});
        }
        // The window is not square here, so a mix-up of width and height would show.
        expectExactCover(64, 48, covered, uncoveredRects(64, 48, covered), "random panels");
    }
}

TEST(ScreenCover, APanelUnderOpaqueOnesKeepsExactlyThePixelsTheyLeave) {
    // A pixel is drawn when its centre lies inside: the pieces must hold the rect's centres
    // less the covered pixels, each once.
    auto inside = [](const ScreenRect& r, float x, float y) {
        // Half-open, so a centre lying on the edge between two pieces counts for one of them only.
        return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1;
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(-4, 40), size(0, 30);
    std::uniform_int_distribution<int> cell(-4, 40), span(0, 20);
    for (int round = 0; round < 300; ++round) {
        ScreenRect r{at(rng), at(rng), 0, 0};
        r.x1 = r.x0 + size(rng);
        r.y1 = r.y0 + size(rng);
        // Every fifth round puts the left, top and right edges on whole pixels; the bottom stays
        // fractional.
        if (round % 5 == 0) r = {std::floor(r.x0), std::floor(r.y0), std::ceil(r.x1), r.y1};
        std::vector<PixelRect> covered;
        for (int i = 0; i < round % 4; ++i) {
            int x = cell(rng), y = cell(rng);
            covered.push_back({x, y, x + span(rng), y + span(rng)});
        }
        auto parts = uncoveredParts(r, covered);
        // The rect lies between -4 and 70, so the scan also sees pieces that stray a little
        // outside it.
        for (int y = -6; y < 80; ++y)
            for (int x = -6; x < 80; ++x) {
                // A rect from x 3.6 to 8.2 holds the centres 4.5 to 7.5, so pixels 4 to 7 are
                // drawn and 3 and 8 are not.
                float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                bool hidden = false;
                for (const PixelRect& c : covered)
                    hidden = hidden || (c.x0 <= x && x < c.x1 && c.y0 <= y && y < c.y1);
                int hits = 0;
                for (const ScreenRect& p : parts) hits += inside(p, cx, cy) ? 1 : 0;
                ASSERT_EQ(hits, inside(r, cx, cy) && !hidden ? 1 : 0)
                    << "round " << round << ", pixel " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace wf
