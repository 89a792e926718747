// QualityGovernor: the cap steps down while frames are slow, never up, and ignores loads and
// frames without the world.
#include "platform/render/quality_governor.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// Frames of `ms` at the governor's current effective level, until it settles or `limit` frames.
int settle(QualityGovernor& g, int asked, double (*msAt)(int level), int limit = 2000) {
    for (int i = 0; i < limit; ++i)
        g.frame(msAt(g.effective(asked, 3)), g.effective(asked, 3), true);
    return g.cap();
}

TEST(QualityGovernor, StepsDownToTheBestLevelThatHolds60Fps) {
    struct Case {
        const char* machine;
        double (*msAt)(int);
        int asked, settles;
    };
    const Case cases[] = {
        {"fast", [](int) { return 8.0; }, 5, 5},
        {"two cores", [](int l) { return l >= 3 ? 24.0 : 14.0; }, 5, 2},
        {"two cores, menu asks 3", [](int l) { return l >= 3 ? 24.0 : 14.0; }, 3, 2},
        {"slow", [](int) { return 40.0; }, 5, 0},
        {"default level", [](int l) { return l >= 2 ? 30.0 : 12.0; }, -1, 1},
    };
    for (const Case& c : cases) {
        QualityGovernor g;
        EXPECT_EQ(settle(g, c.asked, c.msAt), c.settles) << c.machine;
    }
}

TEST(QualityGovernor, NeverRaisesAndSkipsLoadsAndFramesWithoutTheWorld) {
    QualityGovernor g(3, 10);
    for (int i = 0; i < 100; ++i) g.frame(400, 3, true);  // a scene load
    for (int i = 0; i < 100; ++i) g.frame(40, 3, false);  // a 2D menu
    EXPECT_EQ(g.cap(), 3);
    for (int i = 0; i < 10; ++i) g.frame(30, 3, true);
    EXPECT_EQ(g.cap(), 2);
    for (int i = 0; i < 100; ++i) g.frame(5, 2, true);
    EXPECT_EQ(g.cap(), 2);
    EXPECT_EQ(g.effective(5, 3), 2);
    EXPECT_EQ(g.effective(1, 3), 1);
    EXPECT_EQ(QualityGovernor(99).cap(), QualityGovernor::kBest);
}

}  // namespace
}  // namespace wf
