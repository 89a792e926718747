// Rewarded formats: the intro skip end to end in every level, opt-in, the missing controller,
// the rewarded interstitial's backed-off retries.
#include <gtest/gtest.h>

#include "game/level/game_play.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "platform/ads/ads_layer.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "tests/game/ads/ads_fixture.h"

namespace wf {
namespace {

using testing::AdsWorld;

// A level of the real gameplay scene with the manager already alive, as after the start-up
// scene. Everything the intro shows at the start of level k.
struct LevelWithAds : AdsWorld {
    gamePlay* gp = nullptr;
    explicit LevelWithAds(int level, AdsFill fill = AdsFill::Always, bool online = true) {
        engine = std::make_unique<Engine>(EngineOptions{WF_CONTENT_DIR});
        consentGiven();
        sdk().config().fill = fill;
        engine->device().setOnline(online);
        create();
        settle();
        MainMenu::levelNo = level;
        VehicleSelection::_index = 0;
        EXPECT_TRUE(engine->scenes().loadNow("GamePlay"));
        frames(1);
        gp = engine->findComponent<gamePlay>();
    }
    bool shown(SceneObject& o) { return o.activeInHierarchy(); }
};

TEST(AdRewarded, TheIntroSkipInEveryLevel) {
    for (int level = 0; level < 5; ++level) {
        LevelWithAds w(level);
        ASSERT_NE(w.gp, nullptr);
        ASSERT_TRUE(w.manager->_rewardedAd) << "level " << level;
        w.seconds(2);  // into the intro
        // The scene's start asked for the two top banners.
        EXPECT_TRUE(w.manager->bannerViewTopLeftShowing && w.manager->bannerViewTopRightShowing);
        EXPECT_EQ(w.sdk().visibleBanners().size(), 2u);
        ASSERT_TRUE(w.shown(*w.gp->skipBtn));
        ASSERT_FALSE(w.shown(w.gp->panels[gamePlay::kEngineStartPanel]));
        int loads = w.requests(AdFormat::Rewarded);
        w.gp->skippi();
        w.frames(1);
        EXPECT_TRUE(w.showing(AdFormat::Rewarded)) << "level " << level;
        w.seconds(4.9);  // the ad plays; the reward comes at its end
        EXPECT_TRUE(w.shown(*w.gp->skipBtn)) << "level " << level;
        w.seconds(0.2);
        EXPECT_FALSE(w.sdk().fullScreenShowing());
        EXPECT_TRUE(w.shown(w.gp->panels[gamePlay::kEngineStartPanel])) << "level " << level;
        EXPECT_FALSE(w.shown(*w.gp->skipBtn));
        EXPECT_TRUE(w.shown(*w.gp->rccCamera));
        EXPECT_FALSE(w.shown(*w.gp->ticketBG));
        EXPECT_EQ(w.gp->runningSequences(), 0);
        EXPECT_EQ(w.clock().timeScale(), 1);
        EXPECT_TRUE(w.log.contains("Rewarded ad rewarded the user. Type: Reward, amount: 1."));
        EXPECT_EQ(w.requests(AdFormat::Rewarded), loads + 1);  // the next one
    }
}

TEST(AdRewarded, NoFillMeansNoSkipAndNoFreeze) {
    for (int level = 0; level < 5; ++level) {
        LevelWithAds w(level, AdsFill::Never);
        w.seconds(2);
        w.gp->skippi();
        for (int i = 0; i < 3 * 60; ++i) {
            w.frames(1);
            ASSERT_EQ(w.clock().timeScale(), 1);
        }
        EXPECT_FALSE(w.sdk().fullScreenShowing());
        EXPECT_TRUE(w.shown(*w.gp->skipBtn)) << "level " << level;
        EXPECT_GT(w.gp->runningSequences(), 0);  // the intro goes on
    }
}

TEST(AdRewarded, OfflineTheSkipShowsTheNoInternetMessage) {
    LevelWithAds w(0, AdsFill::Always, false);
    w.gp->skippi();
    w.seconds(6);
    EXPECT_TRUE(w.shown(*w.gp->noInternetPanel));
    EXPECT_EQ(w.sdk().shows(), 0);
    EXPECT_TRUE(w.shown(*w.gp->skipBtn));
}

// The pause: the loading panel's three banners and interstitial, then the pause panel with the
// rectangle banner.
TEST(AdRewarded, ThePauseShowsTheLoadingPanelsAdsThenThePausePanelsBanner) {
    LevelWithAds w(0);
    w.seconds(1);
    w.gp->pauseBtn();
    w.seconds(0.7);
    EXPECT_EQ(w.sdk().visibleBanners().size(), 3u);
    EXPECT_TRUE(w.manager->bannerViewRectangleBottomLeftShowing);
    w.seconds(2.35);
    EXPECT_FALSE(w.sdk().fullScreenShowing());
    w.seconds(0.1);
    EXPECT_TRUE(w.showing(AdFormat::Interstitial));
    w.seconds(2);
    EXPECT_TRUE(w.shown(w.gp->panels[gamePlay::kPausePanel]));
    EXPECT_TRUE(w.manager->bannerViewRectangleBottomLeftShowing);
    EXPECT_EQ(w.sdk().visibleBanners().size(), 3u);
}

TEST(AdRewarded, OptInOnly) {
    AdsWorld w;
    w.consentGiven();
    w.create([](AdmobAdManager& m) {
        m.wantToShowVideoAd = false;
        m.showLoadingAdsPanel = true;
    });
    w.settle();
    EXPECT_EQ(w.requests(AdFormat::Rewarded), 0);
    w.manager->ShowRewardedVideoAd();
    EXPECT_EQ(w.clock().timeScale(), 1);
    EXPECT_EQ(w.manager->runningSequences(), 0);
}

TEST(AdRewarded, ARewardWithNoLevelRunningDoesNothingAndSaysSo) {
    AdsWorld w;
    w.consentGiven();
    w.create();
    w.settle();
    w.manager->ShowRewardedVideoAd();
    w.seconds(6);
    EXPECT_TRUE(w.log.contains("reward granted with no level running: nothing to skip"));
    EXPECT_TRUE(w.log.contains("Rewarded ad full screen content closed."));
}

TEST(AdRewarded, NoReadyAdRestoresTheClockAndStartsNoLoad) {
    AdsWorld w;
    w.consentGiven();
    w.sdk().config().fill = AdsFill::Never;
    w.create([](AdmobAdManager& m) { m.showLoadingAdsPanel = true; });
    w.settle();
    w.clock().setTimeScale(0.6);
    w.manager->ShowRewardedVideoAd();
    EXPECT_EQ(w.clock().timeScale(), 0);
    w.seconds(2.05);
    EXPECT_FLOAT_EQ(float(w.clock().timeScale()), 0.6f);
    EXPECT_EQ(w.requests(AdFormat::Rewarded), 1);  // only the preload
    EXPECT_TRUE(
        w.log.contains("Rewarded ad failed to load an ad with error : Code: 3, Message: No fill."));
}

TEST(AdRewarded, RewardedInterstitialRetriesBackOff) {
    AdsWorld w;
    w.consentGiven();
    w.sdk().config().fill = AdsFill::Never;
    w.create([](AdmobAdManager& m) { m.wantToShowRewardedInterstitialAd = true; });
    w.settle();
    ASSERT_EQ(w.requests(AdFormat::RewardedInterstitial), 1);
    for (int i = 0; i < 3; ++i) w.manager->ShowRewardedInterstitialAd();
    w.frames(1);
    EXPECT_EQ(w.manager->retryAttemptRewarded, 3);
    // Loads due after 2, 4 and 8 s of game time.
    const std::pair<double, int> expected[] = {{1.9, 1}, {0.2, 2}, {2, 3}, {4, 4}};
    for (auto [s, n] : expected) {
        w.seconds(s);
        EXPECT_EQ(w.requests(AdFormat::RewardedInterstitial), n) << "after +" << s << " s";
    }
}

TEST(AdRewarded, EitherFormatPrefersTheRewardedAd) {
    AdsWorld w;
    w.consentGiven();
    w.create([](AdmobAdManager& m) { m.wantToShowRewardedInterstitialAd = true; });
    w.settle();
    w.manager->Show_RewardedVideoAd_RewardedIntersitialAd();
    w.frames(1);
    EXPECT_TRUE(w.showing(AdFormat::Rewarded));
    w.seconds(6);
    w.manager->_rewardedAd.reset();
    w.manager->Show_RewardedVideoAd_RewardedIntersitialAd();
    w.frames(1);
    EXPECT_TRUE(w.showing(AdFormat::RewardedInterstitial));
}

// Taps on the ad as a player makes them: on the card a click, on the close button nothing until
// the ad may be closed, then the close (with the reward already granted at the end).
TEST(AdRewarded, TapsOnTheCardAndItsCloseButton) {
    AdsWorld w;
    w.consentGiven();
    w.sdk().config().autoClose = false;
    w.create();
    w.settle();
    w.manager->ShowRewardedVideoAd();
    w.frames(1);
    UiRect card = AdsLayout::card(), close = AdsLayout::closeButton();
    EXPECT_TRUE(adsLayerTap(*w.engine, card.x + 300, card.y + 300));
    EXPECT_TRUE(adsLayerTap(*w.engine, close.x + 10, close.y + 10));  // not yet
    EXPECT_TRUE(adsLayerTap(*w.engine, 5, 5));                        // the dimmed rest
    w.frames(1);
    EXPECT_TRUE(w.log.contains("Rewarded ad was clicked."));
    EXPECT_TRUE(w.showing(AdFormat::Rewarded));
    w.seconds(5);
    EXPECT_TRUE(w.showing(AdFormat::Rewarded));  // waits for the player now
    EXPECT_TRUE(w.log.contains("Rewarded ad rewarded the user."));
    adsLayerTap(*w.engine, close.x + 10, close.y + 10);
    w.frames(1);
    EXPECT_FALSE(w.sdk().fullScreenShowing());
    EXPECT_TRUE(w.log.contains("Rewarded ad full screen content closed."));
    EXPECT_FALSE(adsLayerTap(*w.engine, 640, 360));  // nothing of the ads layer is left there
}

}  // namespace
}  // namespace wf
