// The ad manager's start-up, interstitial, app-open and clock handling over the simulated SDK.
#include "game/ads/admob_ad_manager.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "tests/game/ads/ads_fixture.h"

namespace wf {
namespace {

using testing::AdsWorld;

TEST(AdManager, StartsTheSdkAndPreloadsEachFullScreenFormat) {
    AdsWorld w;
    w.consentGiven();
    w.create([](AdmobAdManager& m) { m.wantToShowRewardedInterstitialAd = true; });
    EXPECT_EQ(AdmobAdManager::instance.get(), w.manager);
    EXPECT_TRUE(ads::exists());
    w.settle();
    EXPECT_TRUE(w.log.contains("startInit"));
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded,
                       AdFormat::RewardedInterstitial})
        EXPECT_EQ(w.requests(f), 1) << adFormatName(f);
    EXPECT_EQ(w.requests(AdFormat::Banner), 0);  // banners wait for their first show request
    AdmobAdManager& m = *w.manager;
    EXPECT_TRUE(m._interstitialAd && m.appOpenAd && m._rewardedAd && m._rewardedInterstitialAd);
    EXPECT_TRUE(m.isLoadingIntersitialAd);  // stays set while the loaded ad waits
    EXPECT_EQ(m.interstitialAdID, AdsSdk::testUnitId(AdFormat::Interstitial));  // was empty
    EXPECT_TRUE(w.log.contains("Interstitial ad loaded with response : { Response ID: sim-"));
}

TEST(AdManager, UnitIdsAreKeptUnlessEmptyOrTestAdsAreOn) {
    struct Case {
        bool testAds;
        std::string id, expected;
    };
    const Case cases[] = {
        {false, "unit/A", "unit/A"},
        {false, "", AdsSdk::testUnitId(AdFormat::Interstitial)},
        {true, "unit/A", AdsSdk::testUnitId(AdFormat::Interstitial)},
    };
    for (const Case& c : cases) {
        AdsWorld w;
        w.consentGiven();
        w.create([&](AdmobAdManager& m) {
            m.ShowTestAds = c.testAds;
            m.interstitialAdID = c.id;
        });
        w.settle();
        EXPECT_EQ(w.manager->interstitialAdID, c.expected);
        EXPECT_EQ(w.manager->_interstitialAd->unitId(), c.expected);
    }
}

TEST(AdManager, ASecondManagerKeepsItsObjectButTheFirstStaysTheInstance) {
    AdsWorld w;
    w.consentGiven();
    AdmobAdManager& first = w.create();
    SceneObject& o2 = w.engine->createObject("AdManager2");
    o2.add<AdmobAdManager>();
    EXPECT_EQ(AdmobAdManager::instance.get(), &first);
    EXPECT_TRUE(o2.keepAlive());
}

// The interstitial's lead-in: the clock at 0 for 2 s of real time, then back at the saved
// scale; with no ad loaded a load starts.
TEST(AdManager, LeadInFreezesTheClockForTwoSecondsAndRestoresIt) {
    AdsWorld w;
    w.consentGiven();
    w.sdk().config().fill = AdsFill::Never;
    w.create([](AdmobAdManager& m) { m.showLoadingAdsPanel = true; });
    w.settle();
    EXPECT_FALSE(w.manager->isLoadingIntersitialAd);  // the failed load cleared it
    w.clock().setTimeScale(0.8);
    int loads = w.requests(AdFormat::Interstitial);
    w.manager->ShowAdmobInterstitialAd();
    EXPECT_EQ(w.clock().timeScale(), 0);
    w.seconds(1.95);
    EXPECT_EQ(w.clock().timeScale(), 0);
    EXPECT_EQ(w.requests(AdFormat::Interstitial), loads);
    w.seconds(0.1);
    EXPECT_FLOAT_EQ(float(w.clock().timeScale()), 0.8f);
    EXPECT_FLOAT_EQ(w.manager->currentTimeScale, 0.8f);
    EXPECT_EQ(w.requests(AdFormat::Interstitial), loads + 1);
}

// Without the lead-in the scale is never touched by a show, with an ad or without; it is
// still saved.
TEST(AdManager, WithoutTheLeadInTheTimeScaleNeverChanges) {
    for (AdsFill fill : {AdsFill::Always, AdsFill::Never}) {
        AdsWorld w;
        w.consentGiven();
        w.sdk().config().fill = fill;
        w.create();
        w.settle();
        w.clock().setTimeScale(0.5);
        w.manager->ShowAdmobInterstitialAd();
        EXPECT_EQ(w.showing(AdFormat::Interstitial), fill == AdsFill::Always);
        for (int i = 0; i < 8 * 60; ++i) {
            w.frames(1);
            ASSERT_EQ(w.clock().timeScale(), 0.5) << "frame " << i;
        }
        EXPECT_FLOAT_EQ(w.manager->currentTimeScale, 0.5f);
        EXPECT_FALSE(w.sdk().fullScreenShowing());
    }
}

TEST(AdManager, ASecondInterstitialLoadWhileOneIsLoadingOrWaitingDoesNothing) {
    AdsWorld w;
    w.consentGiven();
    w.create();
    w.seconds(0.2);  // initialised, the first load under way
    ASSERT_EQ(w.requests(AdFormat::Interstitial), 1);
    w.manager->LoadInterstitialAd();
    EXPECT_EQ(w.requests(AdFormat::Interstitial), 1);
    w.settle();
    auto held = w.manager->_interstitialAd;
    ASSERT_TRUE(held);
    w.manager->LoadInterstitialAd();  // loaded and waiting
    w.settle();
    EXPECT_EQ(w.requests(AdFormat::Interstitial), 1);
    EXPECT_EQ(w.manager->_interstitialAd, held);
}

TEST(AdManager, InterstitialShowsClosesAndReloads) {
    AdsWorld w;
    w.consentGiven();
    w.create();
    w.settle();
    w.manager->ShowAdmobInterstitialAd();
    w.frames(1);
    EXPECT_TRUE(w.showing(AdFormat::Interstitial));
    EXPECT_TRUE(w.log.contains("Intersitial ad opened"));
    EXPECT_FALSE(w.manager->isLoadingIntersitialAd);
    w.seconds(5.1);  // the ad's length, then it closes
    EXPECT_FALSE(w.sdk().fullScreenShowing());
    EXPECT_TRUE(w.log.contains("intersitial ad closed"));
    EXPECT_EQ(w.requests(AdFormat::Interstitial), 2);
}

TEST(AdManager, AFailedShowRestoresTheClockAndReloads) {
    AdsWorld w;
    w.consentGiven();
    w.create([](AdmobAdManager& m) { m.showLoadingAdsPanel = true; });
    w.settle();
    w.sdk().config().showFails = true;
    w.manager->ShowAdmobInterstitialAd();
    w.seconds(2.1);
    EXPECT_EQ(w.clock().timeScale(), 1);
    EXPECT_TRUE(w.log.contains("fail To load"));
    EXPECT_TRUE(w.log.contains("intersitial ad fail to load"));
    EXPECT_EQ(w.requests(AdFormat::Interstitial), 2);
}

// Leaving and returning to the app: the app-open ad 0.15 s of game time after a return.
TEST(AdManager, AppOpenAdShowsJustAfterAReturnFromTheBackground) {
    AdsWorld w;
    w.consentGiven();
    w.create();
    w.settle();
    w.engine->setApplicationPaused(true);
    w.seconds(1);
    w.engine->setApplicationPaused(false);
    w.frames(8);  // 0.133 s
    EXPECT_FALSE(w.sdk().fullScreenShowing());
    w.frames(2);
    EXPECT_TRUE(w.showing(AdFormat::AppOpen));
}

// The same return, but from a full-screen ad that covered the game: its closed event clears
// the flag before the delayed call looks.
TEST(AdManager, NoAppOpenAdAfterReturningFromAFullScreenAd) {
    struct Case {
        const char* name;
        std::function<void(AdmobAdManager&)> show;
    };
    const Case cases[] = {
        {"interstitial", [](AdmobAdManager& m) { m.ShowAdmobInterstitialAd(); }},
        {"rewarded", [](AdmobAdManager& m) { m.ShowRewardedVideoAd(); }},
    };
    for (const Case& c : cases) {
        AdsWorld w;
        w.consentGiven();
        w.sdk().config().autoClose = false;
        w.create();
        w.settle();
        c.show(*w.manager);
        w.frames(2);
        ASSERT_TRUE(w.sdk().fullScreenShowing()) << c.name;
        w.engine->setApplicationPaused(true);  // the ad's own screen took over
        w.seconds(5.5);
        w.sdk().closeShowing();
        w.engine->setApplicationPaused(false);
        w.seconds(1);
        EXPECT_FALSE(w.sdk().fullScreenShowing()) << c.name;
        EXPECT_EQ(w.sdk().shows(), 1) << c.name;
        EXPECT_FALSE(w.manager->wentToBackground) << c.name;
    }
}

TEST(AdManager, TwoReturnsWithinTheDelayRunTheDelayedCallOnce) {
    AdsWorld w;
    w.consentGiven();
    w.sdk().config().fill = AdsFill::Never;  // so each run says so in the log
    w.create();
    w.settle();
    for (int i = 0; i < 2; ++i) {
        w.engine->setApplicationPaused(true);
        w.frames(1);
        w.engine->setApplicationPaused(false);
        w.frames(3);
    }
    w.seconds(1);
    int runs = 0;
    for (auto& l : w.log.lines()) runs += l.text == "App open ad is not ready yet.";
    EXPECT_EQ(runs, 1);
}

TEST(AdManager, NoAppOpenAdWhenSwitchedOff) {
    for (int which = 0; which < 2; ++which) {
        AdsWorld w;
        w.consentGiven();
        w.create([&](AdmobAdManager& m) {
            if (which == 0)
                m.showAppOpenAd = false;
            else
                m.stopShowingAds = true;
        });
        w.settle();
        w.engine->setApplicationPaused(true);
        w.engine->setApplicationPaused(false);
        w.seconds(1);
        EXPECT_FALSE(w.sdk().fullScreenShowing());
        EXPECT_FALSE(w.manager->wentToBackground);
    }
}

// stopShowingAds: no interstitial, app-open or rewarded ad is requested or shown; banners and
// the rewarded interstitial's loading go on.
TEST(AdManager, StopShowingAdsStopsFullScreenAdsButNotBanners) {
    AdsWorld w;
    w.consentGiven();
    w.create([](AdmobAdManager& m) {
        m.stopShowingAds = true;
        m.wantToShowRewardedInterstitialAd = true;
        m.showLoadingAdsPanel = true;
    });
    w.settle();
    AdmobAdManager& m = *w.manager;
    m.ShowAdmobInterstitialAd();
    m.ShowRewardedVideoAd();
    m.showAdmobAppOpenAd();
    m.LoadInterstitialAd();
    m.LoadAppOpenAd();
    m.LoadRewardedAd();
    EXPECT_EQ(w.clock().timeScale(), 1);
    m.ShowAdMobBannerTopLeft();
    w.seconds(3);
    EXPECT_EQ(w.requests(AdFormat::Interstitial), 0);
    EXPECT_EQ(w.requests(AdFormat::AppOpen), 0);
    EXPECT_EQ(w.requests(AdFormat::Rewarded), 0);
    EXPECT_EQ(w.requests(AdFormat::RewardedInterstitial), 1);
    EXPECT_EQ(w.sdk().shows(), 0);
    EXPECT_EQ(w.sdk().visibleBanners().size(), 1u);
    EXPECT_TRUE(m.bannerViewTopLeftShowing);
}

// Two show sequences overlapping: the second starts inside the first one's frozen lead-in. The
// clock ends at the scale it had before the first, whatever mix of formats and fill.
TEST(AdManager, OverlappingShowsLeaveTheClockAsBeforeTheFirst) {
    struct Case {
        const char* name;
        AdsFill fill;
        double gap;  // s of real time between the two requests
        bool firstRewarded, secondRewarded;
    };
    const Case cases[] = {
        {"two interstitials, filled", AdsFill::Always, 1, false, false},
        {"interstitial then rewarded, filled", AdsFill::Always, 1, false, true},
        {"rewarded then interstitial, filled", AdsFill::Always, 1.5, true, false},
        {"no fill", AdsFill::Never, 0.5, false, true},
        {"same frame", AdsFill::Always, 0, true, false},
    };
    for (const Case& c : cases) {
        AdsWorld w;
        w.consentGiven();
        w.sdk().config().fill = c.fill;
        w.create([](AdmobAdManager& m) { m.showLoadingAdsPanel = true; });
        w.settle();
        w.clock().setTimeScale(0.75);
        auto request = [&](bool rewarded) {
            if (rewarded)
                w.manager->ShowRewardedVideoAd();
            else
                w.manager->ShowAdmobInterstitialAd();
        };
        request(c.firstRewarded);
        w.seconds(c.gap);
        request(c.secondRewarded);
        w.seconds(20);
        EXPECT_FALSE(w.sdk().fullScreenShowing()) << c.name;
        EXPECT_FLOAT_EQ(float(w.clock().timeScale()), 0.75f) << c.name;
    }
}

TEST(AdManager, GameSoundHoldsWhileAFullScreenAdCoversTheGame) {
    AdsWorld w;
    w.consentGiven();
    w.create();
    w.settle();
    Audio& audio = Audio::of(*w.engine);
    w.manager->ShowAdmobInterstitialAd();
    w.frames(2);
    EXPECT_TRUE(audio.interrupted());
    EXPECT_FALSE(audio.paused());  // the game's own pause is another matter
    w.seconds(5.5);
    EXPECT_FALSE(audio.interrupted());
}

}  // namespace
}  // namespace wf
