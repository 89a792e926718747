// FrameTimes: totals over every frame, percentiles over a bounded window of recent ones.
#include "frontend/frame_times.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

TEST(FrameTimes, AnAllDaySessionKeepsABoundedWindowAndExactTotals) {
    FrameTimes t;
    EXPECT_EQ(t.percentile(0.99), 0);
    EXPECT_EQ(t.mean(), 0);
    // Five hours at 60 fps: 1 ms frames, then the last ten minutes at 20 ms with one spike.
    const size_t total = 5 * 3600 * 60;
    for (size_t i = 0; i < total - FrameTimes::kKept; ++i) t.add(1);
    for (size_t i = 0; i < FrameTimes::kKept; ++i) t.add(i == 100 ? 500 : 20);
    EXPECT_EQ(t.count(), total);
    EXPECT_EQ(t.kept(), FrameTimes::kKept);
    EXPECT_DOUBLE_EQ(t.longest(), 500);
    double sum = double(total - FrameTimes::kKept) + 20.0 * double(FrameTimes::kKept - 1) + 500;
    EXPECT_NEAR(t.mean(), sum / double(total), 1e-9);
    // The percentiles see only the kept (recent) frames.
    EXPECT_DOUBLE_EQ(t.percentile(0.5), 20);
    EXPECT_DOUBLE_EQ(t.percentile(1.0), 500);

    FrameTimes last = t.recent(240);
    EXPECT_EQ(last.count(), 240u);
    EXPECT_DOUBLE_EQ(last.mean(), 20);
    EXPECT_EQ(t.recent(10 * FrameTimes::kKept).count(), FrameTimes::kKept);
}

TEST(FrameTimes, RecentFramesComeInOrderBeforeAndAfterTheWindowFills) {
    FrameTimes t;
    for (int i = 1; i <= 5; ++i) t.add(i);
    FrameTimes r = t.recent(2);  // 4 and 5
    EXPECT_DOUBLE_EQ(r.mean(), 4.5);
    EXPECT_DOUBLE_EQ(r.percentile(0), 4);
    for (size_t i = 0; i < FrameTimes::kKept; ++i) t.add(double(i));
    FrameTimes w = t.recent(3);  // the last three added
    EXPECT_DOUBLE_EQ(w.percentile(0), double(FrameTimes::kKept - 3));
    EXPECT_DOUBLE_EQ(w.longest(), double(FrameTimes::kKept - 1));
}

}  // namespace
}  // namespace wf
