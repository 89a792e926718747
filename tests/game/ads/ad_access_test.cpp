// The ad manager access: calls reach the one manager while it exists and are skipped otherwise.
#include "game/ads/ad_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/scene/scene_manager.h"

namespace wf {
namespace {

struct FakeAds : Behaviour, AdManagerSurface {
    static constexpr const char* kTypeName = "FakeAds";
    std::vector<std::string> calls;
    void ShowAdMobBannerTopLeft() override { calls.push_back("topLeft"); }
    void ShowAdMobBannerTopRight() override { calls.push_back("topRight"); }
    void ShowAdMobRectangleBannerBottomLeft() override { calls.push_back("rectBottomLeft"); }
    void HideAdmobBottomLeftBanner() override { calls.push_back("hideBottomLeft"); }
    void ShowRewardedVideoAd() override { calls.push_back("rewarded"); }
    void ShowAdmobInterstitialAd() override { calls.push_back("interstitial"); }
    void HideAllAdmobBanners() override { calls.push_back("hideAll"); }
    void awake() override { ads::registerManager(*this, *this); }
    static void describe(Describe<FakeAds>&) {}
};

TEST(AdAccess, WithoutAManagerEveryCallIsSkipped) {
    ads::resetForTests();
    EXPECT_FALSE(ads::exists());
    // Counts runs of the callback itself, so a skipped call is told apart from one made on some
    // default manager.
    int reached = 0;
    ads::ifManager([&](AdManagerSurface&) { ++reached; });
    EXPECT_EQ(reached, 0);
}

TEST(AdAccess, CallsReachTheFirstManagerUntilItsObjectIsDestroyed) {
    ads::resetForTests();
    Engine e;
    auto& obj = e.createObject("Ads");
    auto& m = obj.add<FakeAds>();
    // Must come before clearScene below, which this object has to survive.
    e.keepAlive(obj);
    // Registers while the first manager still exists, so its empty call list shows that a later
    // registration does not take over.
    auto& second = e.createObject("Ads2").add<FakeAds>();
    ads::ifManager([](AdManagerSurface& a) { a.ShowAdMobBannerTopLeft(); });
    ads::ifManager([](AdManagerSurface& a) { a.ShowRewardedVideoAd(); });
    EXPECT_EQ(m.calls, (std::vector<std::string>{"topLeft", "rewarded"}));
    EXPECT_TRUE(second.calls.empty()) << "the manager created first holds";

    // A scene change keeps the manager: calls after it reach the same one.
    e.clearScene();
    EXPECT_FALSE(obj.destroyed());
    ads::ifManager([](AdManagerSurface& a) { a.HideAllAdmobBanners(); });
    EXPECT_EQ(m.calls.back(), "hideAll");

    e.destroy(obj);
    // The checks below expect the destruction to have been carried out, not merely requested.
    e.flush();
    EXPECT_FALSE(ads::exists());
    ads::ifManager([](AdManagerSurface& a) { a.HideAllAdmobBanners(); });  // skipped, no crash
    ads::resetForTests();
}

}  // namespace
}  // namespace wf
