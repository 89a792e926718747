// UiBatchPlan: the UI's shapes gathered into few batches, with every pair that overlaps still
// drawn in the order given.
#include "frontend/ui_batches.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace wf {
namespace {

using Kind = UiBatchPlan::Kind;

// Turns a small number into a texture handle. Different numbers give different handles, but no
// texture stands behind them, so they are fit for comparing and not for drawing.
void* tex(int n) {
    return reinterpret_cast<void*>(intptr_t(n));
}

TEST(UiBatches, ShapesJoinTheEarliestBatchOfTheirKindThatKeepsTheOrderOfOverlaps) {
    const Kind flat{true, nullptr}, icons{false, tex(1)}, font{false, tex(2)};
    struct Shape {
        UiBox box;
        Kind kind;
        // The index place() must return for this shape. It depends on the shapes before it, so
        // their order in the list matters.
        int batch;
    };
    struct Case {
        const char* what;
        std::vector<Shape> shapes;
        int batches;
    };
    // In the last case the small icon overlaps the label in batch 2, so it cannot join the icons
    // in batch 1 and opens batch 3. The icon after it overlaps nothing and goes back to batch 1,
    // the earliest of its kind.
    const Case cases[] = {
        {"a row of buttons, each a panel under an icon and a label: three batches",
         {{{0, 0, 10, 10}, flat, 0},
          {{1, 1, 9, 9}, icons, 1},
          {{2, 2, 8, 8}, font, 2},
          {{20, 0, 30, 10}, flat, 0},
          {{21, 1, 29, 9}, icons, 1},
          {{22, 2, 28, 8}, font, 2}},
         3},
        {"a panel over an icon comes after it; an icon on that panel after both",
         {{{0, 0, 10, 10}, icons, 0}, {{5, 5, 15, 15}, flat, 1}, {{6, 6, 9, 9}, icons, 2}},
         3},
        {"shapes that only touch do not overlap",
         {{{0, 0, 10, 10}, icons, 0}, {{10, 0, 20, 10}, flat, 1}, {{20, 0, 30, 10}, icons, 0}},
         2},
        {"opaque plain colours, drawn without blending, batch apart from blended ones",
         {{{0, 0, 10, 10}, Kind{true, nullptr, true}, 0},
          {{20, 0, 30, 10}, flat, 1},
          {{40, 0, 50, 10}, Kind{true, nullptr, true}, 0},
          {{45, 5, 60, 10}, flat, 1}},
         2},
        {"plain colours ignore the texture they would sample",
         {{{0, 0, 10, 10}, flat, 0}, {{20, 0, 30, 10}, Kind{true, tex(7)}, 0}},
         1},
        {"a shape over a later batch of another kind goes after it, to a batch of its own kind",
         {{{0, 0, 10, 10}, flat, 0},
          {{0, 0, 10, 10}, icons, 1},
          {{40, 0, 50, 10}, font, 2},
          {{45, 5, 48, 8}, icons, 3},
          {{60, 0, 70, 10}, icons, 1}},
         4},
    };
    for (const Case& c : cases) {
        // A new plan for each case, so that no batch carries over from the one before.
        UiBatchPlan plan(UiBatches::kMaxBatches);
        for (size_t i = 0; i < c.shapes.size(); ++i)
            EXPECT_EQ(plan.place(c.shapes[i].box, c.shapes[i].kind), c.shapes[i].batch)
                << c.what << ", shape " << i;
        EXPECT_EQ(plan.count(), c.batches) << c.what;
    }
}

TEST(UiBatches, OverlappingShapesNeverTradePlacesEvenPastTheBatchLimit) {
    // One generator runs on through both limits and all rounds, so a change to the number of draws
    // changes every later round too.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(0, 100), size(1, 40);
    std::uniform_int_distribution<int> kind(0, 3);
    // With four kinds of shape, a limit of 3 forces kinds to share a batch as soon as all four
    // turn up; 24 leaves far more room.
    for (int limit : {3, 24}) {
        for (int round = 0; round < 50; ++round) {
            UiBatchPlan plan(limit);
            struct Placed {
                UiBox box;
                Kind kind;
                int batch;
            };
            std::vector<Placed> placed;
            for (int i = 0; i < 60; ++i) {
                float x = at(rng), y = at(rng);
                UiBox box{x, y, x + size(rng), y + size(rng)};
                int k = kind(rng);
                // Kind 0 is a plain colour without a texture; 1 to 3 are three different textures.
                Kind kd{k == 0, k == 0 ? nullptr : tex(k)};
                int b = plan.place(box, kd);
                ASSERT_GE(b, 0);
                // Checked before the index is used to ask for the batch's kind.
                ASSERT_LT(b, limit);
                // Below the limit a batch holds one kind only.
                if (b < limit - 1) {
                    EXPECT_TRUE(plan.kindOf(b) == kd);
                }
                // Kept in the order given, so a higher index means a shape that must appear on
                // top.
                placed.push_back({box, kd, b});
            }
            for (size_t i = 0; i < placed.size(); ++i)
                for (size_t j = i + 1; j < placed.size(); ++j)
                    if (placed[i].box.overlaps(placed[j].box)) {
                        // Sharing a batch is allowed: overlapping shapes in batches 1 and 1, or 1
                        // and 2, pass, while 2 and then 1 fails. Pairs that do not overlap may go
                        // in either order and are skipped.
                        ASSERT_LE(placed[i].batch, placed[j].batch)
                            << "limit " << limit << ", round " << round << ": shape " << j
                            << " overlaps shape " << i << " but is drawn before it";
                    }
        }
    }
}

}  // namespace
}  // namespace wf
