// Callbacks from the SDK's own thread reach the main thread exactly once each, in order, while
// the main thread keeps delivering: directly through SdkThread, and through the ads SDK's loads.
#include "platform/ads/sdk_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/ads/ads_sdk.h"
#include "platform/core/engine.h"

namespace wf {
namespace {

constexpr int kEvents = 10'000;

TEST(SdkThread, TenThousandEventsArriveOnceEachOnTheMainThreadInOrder) {
    const auto mainId = std::this_thread::get_id();
    std::vector<int> seen(kEvents, 0);
    std::vector<int> order;
    order.reserve(kEvents);
    int offMain = 0;
    std::atomic<bool> posted{false};
    {
        SdkThread t;
        // One job on the SDK thread posts all the events while the main thread delivers.
        t.submit([&] {
            for (int i = 0; i < kEvents; ++i) {
                t.toMain([&, i] {
                    ++seen[size_t(i)];
                    order.push_back(i);
                    if (std::this_thread::get_id() != mainId) ++offMain;
                });
                if (i % 97 == 0) std::this_thread::yield();
            }
            posted = true;
        });
        int rounds = 0;
        while (!posted.load()) {
            t.deliver();
            ++rounds;
        }
        t.sync();
        t.deliver();
        EXPECT_GT(rounds, 0);
    }
    EXPECT_EQ(offMain, 0);
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(seen[size_t(i)], 1) << "event " << i;
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(order[size_t(i)], i);
}

TEST(SdkThread, StoppingDropsWhatWasNotDelivered) {
    int ran = 0;
    {
        SdkThread t;
        t.submit([&] { t.toMain([&] { ++ran; }); });
        t.sync();
    }
    EXPECT_EQ(ran, 0);
}

// Loads answered on the SDK thread, a seeded half of them filled, the window's way (no
// lockstep): every completion once, on the main thread, none lost across frames.
TEST(AdsSdkThreads, TenThousandLoadsCompleteOnceEachOnTheMainThread) {
    Engine engine;
    AdsSdk& sdk = AdsSdk::of(engine);
    sdk.setLockstep(false);
    sdk.setSeed(7);
    sdk.config().fill = AdsFill::Rate;
    sdk.config().fillRate = 0.5;
    sdk.config().latency = 0;
    const auto mainId = std::this_thread::get_id();
    std::vector<int> done(kEvents, 0);
    int filled = 0, offMain = 0;
    for (int i = 0; i < kEvents; ++i) {
        sdk.load(AdFormat::Interstitial, "unit", AdRequest{},
                 [&, i](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
                     ++done[size_t(i)];
                     filled += ad != nullptr;
                     if (ad == nullptr) {
                         EXPECT_TRUE(e.has_value());
                     }
                     if (std::this_thread::get_id() != mainId) ++offMain;
                 });
        if (i % 1000 == 999) engine.frame();
    }
    for (int f = 0; f < 2000; ++f) {
        engine.frame();
        int total = 0;
        for (int d : done) total += d;
        if (total == kEvents) break;
    }
    sdk.thread().sync();
    engine.frame();
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(done[size_t(i)], 1) << "load " << i;
    EXPECT_EQ(offMain, 0);
    EXPECT_GT(filled, kEvents * 4 / 10);
    EXPECT_LT(filled, kEvents * 6 / 10);
}

TEST(AdsSdkThreads, TheSameSeedFillsTheSameRequests) {
    auto pattern = [] {
        Engine engine;
        AdsSdk& sdk = AdsSdk::of(engine);
        sdk.setSeed(42);
        sdk.config().fill = AdsFill::Rate;
        sdk.config().fillRate = 0.3;
        std::string out;
        for (int i = 0; i < 64; ++i)
            sdk.load(AdFormat::Rewarded, "u", {},
                     [&](std::shared_ptr<FullScreenAd> ad, std::optional<AdError>) {
                         out += ad ? '1' : '0';
                     });
        for (int f = 0; f < 60; ++f) engine.frame();
        return out;
    };
    std::string a = pattern();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a, pattern());
}

}  // namespace
}  // namespace wf
