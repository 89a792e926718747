// The consent gate (nothing requested before the consent SDK allows it, nothing when the player
// declines) and the loading-ad panels' banners and interstitial timing.
#include <gtest/gtest.h>

#include "game/ads/google_mobile_ads_consent_controller.h"
#include "game/ads/loading_ads.h"
#include "game/ads/loading_ads2.h"
#include "tests/game/ads/ads_fixture.h"

namespace wf {
namespace {

using testing::AdsWorld;

// Checks when ads may be requested and how the loading panels time them. The consent tests run the
// controller and the manager together and use this sum over five formats to prove that nothing at
// all was asked for, whichever format a call might have leaked. The panel tests start from a
// settled manager with consent, switch panel objects on and off, and compare the banner positions
// on screen. Times are game time at 60 frames a second, so each wait is chosen to fall just before
// or just after a threshold.
int totalRequests(AdsWorld& w) {
    int n = 0;
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::AppOpen,
                       AdFormat::Rewarded, AdFormat::RewardedInterstitial})
        n += w.requests(f);
    return n;
}

// The start-up scene's pair: the consent controller and the manager, on a first run.
struct FirstRun : AdsWorld {
    // The consent settings go in before the controller exists, and no frame runs here, so a test
    // can still act before the flow has moved. Unlike most worlds, no earlier choice is stored.
    explicit FirstRun(ConsentConfig c) {
        consent().config() = c;
        engine->createObject("Consent").add<GoogleMobileAdsConsentController>();
        create();
    }
};

TEST(AdConsent, TheFlowDecidesWhetherAnythingIsRequested) {
    struct Case {
        const char* name;
        // In order: a form is needed, the update fails, the form fails, and the player's answer.
        ConsentConfig config;
        bool adsAfter;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"form, consent",
         {true, false, false, ConsentAnswer::Consent},
         true,
         {"Consent form Required"}},
        {"form, declined",
         {true, false, false, ConsentAnswer::Decline},
         false,
         {"Consent form Required"}},
        {"no form needed",
         {false, false, false, ConsentAnswer::Wait},
         true,
         {"Consent form Required"}},
        {"update fails",
         {true, true, false, ConsentAnswer::Consent},
         false,
         {"Code: 2, Message: Error making the consent information request."}},
        {"form fails",
         {true, false, true, ConsentAnswer::Consent},
         false,
         {"Consent form Required", "Code: 1, Message: The consent form could not be loaded."}},
    };
    for (const Case& c : cases) {
        FirstRun w(c.config);
        // Both calls come before any frame has run; they must be harmless and must not reach the
        // SDK.
        w.manager->ShowAdMobBannerTopLeft();  // the menu's request, before any answer
        w.manager->ShowRewardedVideoAd();
        EXPECT_EQ(totalRequests(w), 0) << c.name;
        w.seconds(0.1);
        EXPECT_EQ(totalRequests(w), 0) << c.name;  // the update is still on its way
        w.seconds(2);
        EXPECT_EQ(w.manager->sdkStarted(), c.adsAfter) << c.name;
        // The manager's own preload makes the rewarded count rise once it starts, so this count
        // tells the two outcomes apart.
        EXPECT_EQ(w.requests(AdFormat::Rewarded) > 0, c.adsAfter) << c.name;
        if (!c.adsAfter) {
            // Asking again after the refusal must still request nothing, and the interstitial call
            // must not leave the game clock stopped.
            w.manager->ShowAdMobBannerTopLeft();
            w.manager->ShowAdmobInterstitialAd();
            w.seconds(1);
            EXPECT_EQ(totalRequests(w), 0) << c.name;
            EXPECT_EQ(w.clock().timeScale(), 1) << c.name;
        }
        for (const std::string& line : c.logged) EXPECT_TRUE(w.log.contains(line)) << c.name;
    }
}

TEST(AdConsent, TheFormWaitsForThePlayerAndTheAnswerIsKept) {
    // The engines receive only a raw pointer to this store, so it is declared outside both blocks
    // and outlives both runs.
    auto store = PrefStore::openInMemory();
    {
        FirstRun w({true, false, false, ConsentAnswer::Wait});
        w.engine->setPrefs(store.get());
        // With the answer set to Wait the form stays up for as long as the test lets it, and
        // requests stay at zero until answerForm() is called.
        w.seconds(2);
        EXPECT_TRUE(w.consent().formShowing());
        EXPECT_EQ(totalRequests(w), 0);
        w.consent().answerForm(true);
        w.seconds(1);
        EXPECT_FALSE(w.consent().formShowing());
        EXPECT_TRUE(w.manager->sdkStarted());
        EXPECT_TRUE(w.log.contains("Consent form Required"));
    }
    {
        // The next run: no form, and the manager starts at once.
        AdsWorld w;
        // The store must be in place before create(), because sdkStarted() is checked without
        // running a frame.
        w.engine->setPrefs(store.get());
        // If a form did open in this run, Wait would keep it on screen, so the last check would
        // catch it.
        w.consent().config().answer = ConsentAnswer::Wait;
        w.engine->createObject("Consent").add<GoogleMobileAdsConsentController>();
        w.create();
        EXPECT_TRUE(w.manager->sdkStarted());
        w.seconds(2);
        EXPECT_FALSE(w.consent().formShowing());
    }
}

// A loading panel with loadingAds, and another with loadingAds2, under the kept manager.
struct Panels : AdsWorld {
    SceneObject* loadingPanel = nullptr;
    SceneObject* rectPanel = nullptr;
    // Each object is made inactive before its component is added, so a panel's timing begins when
    // a test calls setActive(true).
    Panels() {
        consentGiven();
        sdk().config().latency = 0;  // banners on screen the frame they are asked for
        create();
        settle();
        loadingPanel = &engine->createObject("Loading");
        loadingPanel->setActive(false);
        loadingPanel->add<loadingAds>();
        rectPanel = &engine->createObject("Pause");
        rectPanel->setActive(false);
        rectPanel->add<loadingAds2>();
    }
    std::vector<AdPosition> onScreen() {
        std::vector<AdPosition> out;
        for (auto& b : sdk().visibleBanners()) out.push_back(b->position());
        // Sorting makes the comparison independent of the order in which banners were shown. The
        // expected lists below must therefore stand in the enum's order.
        std::sort(out.begin(), out.end());
        return out;
    }
};

const std::vector<AdPosition> kTop = {AdPosition::TopLeft, AdPosition::TopRight};
const std::vector<AdPosition> kThree = {AdPosition::TopLeft, AdPosition::TopRight,
                                        AdPosition::BottomLeft};

// Five frames are 0.083 s, too early for the banners; seven are 0.117 s, past the 0.1 s delay.
// Another 174 frames reach 3.02 s with no full-screen ad yet, and 9 more reach 3.17 s, past 3.1 s.
TEST(AdPanels, ALoadingPanelShowsThreeBannersThenAnInterstitialAt3Point1Seconds) {
    Panels w;
    w.loadingPanel->setActive(true);
    w.frames(5);
    EXPECT_TRUE(w.onScreen().empty());
    w.frames(2);  // 0.1 s of game time
    EXPECT_EQ(w.onScreen(), kThree);
    w.seconds(2.9);
    EXPECT_FALSE(w.sdk().fullScreenShowing());
    w.seconds(0.15);
    EXPECT_TRUE(w.showing(AdFormat::Interstitial));
    w.seconds(1.8);
    w.loadingPanel->setActive(false);
    EXPECT_EQ(w.onScreen(), kTop);
}

TEST(AdPanels, APanelHiddenWithin3Point1SecondsRequestsNoInterstitial) {
    Panels w;
    // The manager has already preloaded by now, so the test compares with this count instead of
    // with zero.
    int before = w.requests(AdFormat::Interstitial);
    w.loadingPanel->setActive(true);
    w.seconds(1);
    EXPECT_EQ(w.onScreen(), kThree);
    w.loadingPanel->setActive(false);
    EXPECT_EQ(w.onScreen(), kTop);
    // Waiting well past 3.1 s shows that hiding the panel cancelled the pending interstitial
    // rather than delaying it.
    w.seconds(5);
    EXPECT_EQ(w.sdk().shows(), 0);
    EXPECT_EQ(w.requests(AdFormat::Interstitial), before);
    EXPECT_EQ(w.manager->runningSequences(), 0);
}

TEST(AdPanels, NothingHappensWhileTheClockIsFrozen) {
    Panels w;
    w.clock().setTimeScale(0);
    w.loadingPanel->setActive(true);
    // These 300 frames add no game time, so even the 0.1 s banner delay does not pass. After the
    // clock is released, 9 frames (0.15 s) are enough.
    w.seconds(5);
    EXPECT_TRUE(w.onScreen().empty());
    EXPECT_EQ(w.sdk().shows(), 0);
    w.clock().setTimeScale(1);
    w.seconds(0.15);
    EXPECT_EQ(w.onScreen(), kThree);
}

TEST(AdPanels, TheRectanglePanelShowsItsBannerWhileVisible) {
    Panels w;
    w.manager->ShowAdMobBannerTopLeft();
    w.manager->ShowAdMobBannerTopRight();
    w.frames(1);
    w.rectPanel->setActive(true);
    w.frames(1);
    EXPECT_EQ(w.onScreen(), kThree);
    // The rectangle goes as the panel is hidden, with no frame in between, and the two top banners
    // stay.
    w.rectPanel->setActive(false);
    EXPECT_EQ(w.onScreen(), kTop);
}

TEST(AdPanels, WithoutAManagerThePanelsDoNothing) {
    AdsWorld w;
    SceneObject& p = w.engine->createObject("Loading");
    p.add<loadingAds>();
    p.add<loadingAds2>();
    // Four seconds cover both the banner delay and the interstitial's 3.1 s, and the deactivation
    // afterwards exercises the hiding path without a manager too.
    w.seconds(4);
    p.setActive(false);
    EXPECT_TRUE(w.sdk().visibleBanners().empty());
    EXPECT_EQ(totalRequests(w), 0);
}

}  // namespace
}  // namespace wf
