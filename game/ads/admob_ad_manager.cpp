// AdmobAdManager: creation, SDK start-up, the interstitial, the app-open ad, leaving and
// returning to the app, and the clock around full-screen ads.
#include "game/ads/admob_ad_manager.h"

#include "platform/ads/consent_sdk.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"

namespace wf {

// Runs the ad manager's life. InitAds, reached from awake or from update once consent allows,
// starts the SDK, whose callback preloads the full-screen formats. An interstitial show saves the
// clock's scale, may freeze the clock, and has the scale put back when the ad closes or cannot be
// shown; closing also loads the next ad. App-open ads are tried shortly after a return to the app,
// leave the clock alone, and are loaded again when a show fails or finds none ready.
Ref<AdmobAdManager> AdmobAdManager::instance;

// Publishes fields and methods under string names. invoke and cancelInvoke find "DelayInAppOpen"
// by its name here, so the strings must change together.
void AdmobAdManager::describe(Describe<AdmobAdManager>& d) {
    d.field("ShowTestAds", &AdmobAdManager::ShowTestAds)
        .field("showLoadingAdsPanel", &AdmobAdManager::showLoadingAdsPanel)
        .field("stopShowingAds", &AdmobAdManager::stopShowingAds)
        .field("interstitialAdID", &AdmobAdManager::interstitialAdID)
        .field("RewardeInterstitialAdID", &AdmobAdManager::RewardeInterstitialAdID)
        .field("wantToShowRewardedInterstitialAd",
               &AdmobAdManager::wantToShowRewardedInterstitialAd)
        .field("rewardedVideoID", &AdmobAdManager::rewardedVideoID)
        .field("wantToShowVideoAd", &AdmobAdManager::wantToShowVideoAd)
        .field("appOpenAdID", &AdmobAdManager::appOpenAdID)
        .field("showAppOpenAd", &AdmobAdManager::showAppOpenAd)
        .field("admobBannerIds", &AdmobAdManager::admobBannerIds)
        .field("bannerInc", &AdmobAdManager::bannerInc)
        .field("isLoadingIntersitialAd", &AdmobAdManager::isLoadingIntersitialAd)
        .field("currentTimeScale", &AdmobAdManager::currentTimeScale)
        .field("wentToBackground", &AdmobAdManager::wentToBackground)
        .field("isLoadingRewardedINtersitialAd", &AdmobAdManager::isLoadingRewardedINtersitialAd)
        .field("isLoadedRewardedIntersitialAd", &AdmobAdManager::isLoadedRewardedIntersitialAd)
        .field("retryAttemptRewarded", &AdmobAdManager::retryAttemptRewarded)
        .field("bannerViewTopLeftShowing", &AdmobAdManager::bannerViewTopLeftShowing)
        .field("bannerViewTopRightShowing", &AdmobAdManager::bannerViewTopRightShowing)
        .field("bannerViewRectangleBottomLeftShowing",
               &AdmobAdManager::bannerViewRectangleBottomLeftShowing)
        .handler("InitAds", &AdmobAdManager::InitAds)
        .handler("LoadInterstitialAd", &AdmobAdManager::LoadInterstitialAd)
        .handler("ShowAdmobInterstitialAd", &AdmobAdManager::ShowAdmobInterstitialAd)
        .handler("LoadAppOpenAd", &AdmobAdManager::LoadAppOpenAd)
        .handler("showAdmobAppOpenAd", &AdmobAdManager::showAdmobAppOpenAd)
        .handler("DelayInAppOpen", &AdmobAdManager::DelayInAppOpen)
        .handler("LoadRewardedAd", &AdmobAdManager::LoadRewardedAd)
        .handler("ShowRewardedVideoAd", &AdmobAdManager::ShowRewardedVideoAd)
        .handler("LoadRewardedInterstitialAd", &AdmobAdManager::LoadRewardedInterstitialAd)
        .handler("ShowRewardedInterstitialAd", &AdmobAdManager::ShowRewardedInterstitialAd)
        .handler("Show_RewardedVideoAd_RewardedIntersitialAd",
                 &AdmobAdManager::Show_RewardedVideoAd_RewardedIntersitialAd)
        .handler("ShowAdMobBannerTopLeft", &AdmobAdManager::ShowAdMobBannerTopLeft)
        .handler("ShowAdMobBannerTopRight", &AdmobAdManager::ShowAdMobBannerTopRight)
        .handler("ShowAdMobRectangleBannerBottomLeft",
                 &AdmobAdManager::ShowAdMobRectangleBannerBottomLeft)
        .handler("ShowAdmobAdpativeBannerTop", &AdmobAdManager::ShowAdmobAdpativeBannerTop)
        .handler("ShowAdmobAdpativeBannerTopCustomWidth",
                 &AdmobAdManager::ShowAdmobAdpativeBannerTopCustomWidth)
        .handler("ShowAdmobSmartBannerTop", &AdmobAdManager::ShowAdmobSmartBannerTop)
        .handler("HideAdmobBottomLeftBanner", &AdmobAdManager::HideAdmobBottomLeftBanner)
        .handler("HideAdmobTopLeftBanner", &AdmobAdManager::HideAdmobTopLeftBanner)
        .handler("HideAdmobTopRightBanner", &AdmobAdManager::HideAdmobTopRightBanner)
        .handler("HideAdmobTopBanner", &AdmobAdManager::HideAdmobTopBanner)
        .handler("HideAllAdmobBanners", &AdmobAdManager::HideAllAdmobBanners);
}

// Both parts must be cleared: with instanceTaken_ still set, the next awake would not fill in
// instance.
void AdmobAdManager::forgetInstance() {
    instance.reset();
    instanceTaken_ = false;
}

AdsSdk& AdmobAdManager::sdk() {
    return AdsSdk::of(engine());
}

bool AdmobAdManager::adsAllowed() {
    return ConsentSdk::of(engine()).canRequestAds();
}

// --- creation and start-up ---

void AdmobAdManager::awake() {
    // A separate flag is needed because instance reads absent once its object is destroyed;
    // testing instance alone would let a later manager take the place of the first.
    if (!instanceTaken_) {
        instance.reset(this);
        instanceTaken_ = true;
    }
    ads::registerManager(*this, *this);
    engine().keepAlive(object());
    // The SDK starts only once consent allows ad requests; a stored answer allows it at once.
    if (adsAllowed()) InitAds();
}

void AdmobAdManager::update() {
    // initStarted_ is tested first, so consent is no longer polled here once start-up has begun.
    if (!initStarted_ && adsAllowed()) InitAds();
    // Game sound holds while a full-screen ad covers the game.
    Audio::of(engine()).setInterrupted(sdk().fullScreenShowing());
}

void AdmobAdManager::onDestroy() {
    // Any of these pointers may be null, for a format that has not loaded or a banner slot that
    // was not used.
    for (auto* ad : {&_interstitialAd, &appOpenAd, &_rewardedAd, &_rewardedInterstitialAd})
        if (*ad) (*ad)->destroy();
    for (auto* v :
         {&bannerViewTopLeft, &bannerViewTopRight, &bannerViewRectangleBottomLeft,
          &bannerViewFullAdaptiveTop, &bannerViewCustomWidthAdaptiveTop, &bannerViewSmartTop})
        if (*v) (*v)->destroy();
    // update normally keeps this flag current, but it will not run again for this object, so sound
    // held for an ad is released here.
    Audio::of(engine()).setInterrupted(false);
}

void AdmobAdManager::InitAds() {
    if (initStarted_) return;
    if (!adsAllowed()) return;
    // Set before initialize, not in its callback: update would otherwise start the SDK again on
    // each frame until the callback arrived.
    initStarted_ = true;
    sdk().initialize(whileAlive([this] {
        Log::info("startInit");
        OnInitializationComp();
    }));
}

void AdmobAdManager::OnInitializationComp() {
    CheckForAdIds();
    LoadInterstitialAd();
    LoadAppOpenAd();
    LoadRewardedInterstitialAd();
    LoadRewardedAd();
}

// Fills only the first entry: {"", "b"} becomes {test id, "b"}, and an empty list stays empty.
// ShowAdmobBanner covers other empty entries as it meets them.
void AdmobAdManager::CheckForAdIds() {
    if (!admobBannerIds.empty() && admobBannerIds[0].empty())
        admobBannerIds[0] = AdsSdk::testUnitId(AdFormat::Banner);
}

// --- the clock around full-screen ads ---

void AdmobAdManager::saveTimeScale() {
    // A clock frozen by another show's lead-in is not the game's own scale: saving it would
    // leave the game frozen once both ads have closed.
    if (frozeClock_ && engine().clock().timeScale() == 0) return;
    // With a game scale of 1, the first show saves 1 and freezes the clock; a second show begun
    // during that wait finds 0 with frozeClock_ set and keeps the 1. A 0 set by the game itself,
    // with frozeClock_ clear, is saved, so its pause survives the ad.
    currentTimeScale = float(engine().clock().timeScale());
}

void AdmobAdManager::freezeClock() {
    engine().clock().setTimeScale(0);
    frozeClock_ = true;
}

// Needs an earlier saveTimeScale, because currentTimeScale starts at 0 and restoring that would
// stop the clock. Repeating the call sets the same scale again.
void AdmobAdManager::restoreTimeScale() {
    engine().clock().setTimeScale(currentTimeScale);
    frozeClock_ = false;
}

void AdmobAdManager::adClosed() {
    restoreTimeScale();
    wentToBackground = false;
}

void AdmobAdManager::failToLoadAd() {
    restoreTimeScale();
}

// --- interstitial ---

void AdmobAdManager::LoadInterstitialAd() {
    // The flag also covers an ad that is loaded but not yet opened, so a repeated call neither
    // throws away a ready ad nor sends a second request.
    if (stopShowingAds || isLoadingIntersitialAd) return;
    if (!adsAllowed()) return;
    Log::info("loading intersitial ad");
    isLoadingIntersitialAd = true;
    if (_interstitialAd) {
        _interstitialAd->destroy();
        _interstitialAd.reset();
    }
    // A chosen test id is written into the field, so later loads reuse it.
    if (interstitialAdID.empty() || ShowTestAds)
        interstitialAdID = AdsSdk::testUnitId(AdFormat::Interstitial);
    sdk().load(AdFormat::Interstitial, interstitialAdID, AdRequest{},
               whileAlive([this](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
                   if (ad && !error) {
                       Log::info("Interstitial ad loaded with response : " + ad->responseInfo());
                       _interstitialAd = ad;
                       // Stays true on success to protect the waiting ad; opening, closing or
                       // failing to show clears it.
                       isLoadingIntersitialAd = true;
                       RegisterReloadHandler(*ad);
                   } else {
                       Log::info("interstitial ad failed to load an ad with error : " +
                                 (error ? error->text() : std::string()));
                       isLoadingIntersitialAd = false;
                   }
               }));
}

void AdmobAdManager::RegisterReloadHandler(FullScreenAd& ad) {
    ad.onOpened = whileAlive([this] {
        isLoadingIntersitialAd = false;
        wentToBackground = false;
        Log::info("Intersitial ad opened");
    });
    ad.onClosed = whileAlive([this] {
        // Must come before LoadInterstitialAd below, which returns at once while the flag is set.
        isLoadingIntersitialAd = false;
        restoreTimeScale();
        // If the ad sent the app to the background, this keeps a pending DelayInAppOpen from
        // following it with an app-open ad.
        wentToBackground = false;
        LoadInterstitialAd();
        Log::info("intersitial ad closed");
    });
    ad.onFailedToShow = whileAlive([this](const AdError&) {
        isLoadingIntersitialAd = false;
        restoreTimeScale();
        wentToBackground = false;
        Log::info("fail To load");
        LoadInterstitialAd();
        Log::info("intersitial ad fail to load");
    });
}

void AdmobAdManager::ShowAdmobInterstitialAd() {
    if (stopShowingAds) return;
    if (!adsAllowed()) return;
    startSequence("showInstersitialAd", showInstersitialAd());
}

Sequence AdmobAdManager::showInstersitialAd() {
    saveTimeScale();
    if (showLoadingAdsPanel) {
        freezeClock();
        // Waits in real time: the game clock has just been set to 0, so a wait in game time would
        // not end.
        co_await waitReal(2);
    }
    // Tested after the wait, so an ad that finished loading during the lead-in can still be shown.
    if (_interstitialAd && _interstitialAd->canShowAd()) {
        // The clock is not restored here; the handlers from RegisterReloadHandler do that once the
        // ad closes or fails to show.
        _interstitialAd->show();
    } else {
        restoreTimeScale();
        // Does nothing if a load is already under way.
        LoadInterstitialAd();
        adClosed();
    }
}

// --- app-open ---

void AdmobAdManager::LoadAppOpenAd() {
    if (stopShowingAds) return;
    if (!adsAllowed()) return;
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd.reset();
    }
    if (appOpenAdID.empty() || ShowTestAds) appOpenAdID = AdsSdk::testUnitId(AdFormat::AppOpen);
    sdk().load(AdFormat::AppOpen, appOpenAdID, AdRequest{},
               whileAlive([this](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
                   // A failed load leaves appOpenAd empty, so the next attempt to show one asks
                   // for another.
                   if (!ad || error) return;
                   appOpenAd = ad;
                   RegisterEventHandlers(*ad);
               }));
}

// Only a failed show reloads from here. After a normal close, the next showAdmobAppOpenAd call
// loads a new ad if canShowAd is false.
void AdmobAdManager::RegisterEventHandlers(FullScreenAd& ad) {
    ad.onFailedToShow = whileAlive([this](const AdError& error) {
        LoadAppOpenAd();
        Log::info("App open ad failed to open full screen content with error : " + error.text());
    });
}

void AdmobAdManager::onApplicationPause(bool paused) {
    if (stopShowingAds || !showAppOpenAd) return;
    if (paused) {
        wentToBackground = true;
    } else {
        // Cancelling first restarts the delay, so quick switches away and back leave a single
        // pending call. The 0.15 gives an interstitial's close handler time to clear
        // wentToBackground.
        cancelInvoke("DelayInAppOpen");
        invoke("DelayInAppOpen", 0.15);
    }
}

void AdmobAdManager::DelayInAppOpen() {
    if (wentToBackground) showAdmobAppOpenAd();
}

void AdmobAdManager::showAdmobAppOpenAd() {
    if (stopShowingAds) return;
    if (!adsAllowed()) return;
    if (appOpenAd && appOpenAd->canShowAd()) {
        appOpenAd->show();
    } else {
        // The ad requested here is not shown when it arrives; it waits for a later call.
        LoadAppOpenAd();
        Log::info("App open ad is not ready yet.");
    }
}

}  // namespace wf
