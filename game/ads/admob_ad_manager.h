// AdmobAdManager: the game's one component for advertising. Created with the first scene that
// holds it and kept alive across every scene change; initialises the ads SDK, preloads the four
// full-screen formats, shows interstitials, app-open ads on return from the background, rewarded
// ads whose reward skips the level intro, and six banner slots. The rest of the game reaches it
// through game/ads/ad_access.h only.
//
// Roles by file: start-up, interstitial, app-open and leaving/returning here
// (admob_ad_manager.cpp); rewarded formats in admob_rewarded.cpp; banners in admob_banners.cpp.
//
// Nothing is requested from the ads SDK until the consent SDK says ads may be requested: the
// SDK is initialised (and the preloads made) on the first frame it says so; while it says no,
// show requests do nothing and banner requests create nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/ads/ad_access.h"
#include "platform/ads/ads_sdk.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"

namespace wf {

class AdmobAdManager : public Behaviour, public AdManagerSurface {
  public:
    static constexpr const char* kTypeName = "AdmobAdManager";

    // --- configuration (scene) ---
    bool ShowTestAds = false;          // every format uses the SDK's test unit id
    bool showLoadingAdsPanel = false;  // 2 s of real time with the clock frozen before each show
    bool stopShowingAds = false;       // no interstitial, app-open or rewarded ad at all
    std::string interstitialAdID;
    static inline std::string rewardState;  // kept for the scenes; nothing uses it
    std::string RewardeInterstitialAdID;
    bool wantToShowRewardedInterstitialAd = false;
    std::shared_ptr<FullScreenAd> _rewardedInterstitialAd;
    std::shared_ptr<FullScreenAd> _rewardedAd;
    std::string rewardedVideoID;
    bool wantToShowVideoAd = true;
    std::string appOpenAdID;
    bool showAppOpenAd = true;
    std::shared_ptr<FullScreenAd> appOpenAd;

    // The first manager created in the process; reads absent once its object is destroyed.
    static Ref<AdmobAdManager> instance;

    // --- banner slots ---
    std::shared_ptr<BannerView> bannerViewTopLeft, bannerViewTopRight,
        bannerViewRectangleBottomLeft, bannerViewFullAdaptiveTop, bannerViewCustomWidthAdaptiveTop,
        bannerViewSmartTop;
    bool bannerViewTopLeftLoaded = false, bannerViewTopRightLoaded = false,
         bannerViewRectangleBottomLeftLoaded = false, bannerViewFullAdaptiveTopLoaded = false,
         bannerViewCustomWidthAdaptiveTopLoaded = false, bannerViewSmartTopLoaded = false;
    bool bannerViewTopLeftShowing = false, bannerViewTopRightShowing = false,
         bannerViewRectangleBottomLeftShowing = false, bannerViewFullAdaptiveTopShowing = false,
         bannerViewCustomWidthAdaptiveTopShowing = false, bannerViewSmartTopShowing = false;
    std::vector<std::string> admobBannerIds;

    // --- state ---
    bool isAdAlreadyShowing = false;  // kept for the scenes; nothing uses it
    int bannerInc = 0;                // next position in admobBannerIds
    std::shared_ptr<FullScreenAd> _interstitialAd;
    bool isLoadingIntersitialAd = false;  // from a load's start until that ad opens or fails
    float currentTimeScale = 0;           // the clock's scale saved by the last show sequence
    bool wentToBackground = false;
    bool isLoadingRewardedINtersitialAd = false;
    bool isLoadedRewardedIntersitialAd = false;
    int retryAttemptRewarded = 0;

    // --- start-up, interstitial, app-open ---
    void InitAds();
    void LoadInterstitialAd();
    void ShowAdmobInterstitialAd() override;
    void LoadAppOpenAd();
    void showAdmobAppOpenAd();

    // --- rewarded formats ---
    void LoadRewardedAd();
    void ShowRewardedVideoAd() override;
    void LoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void Show_RewardedVideoAd_RewardedIntersitialAd();

    // --- banners ---
    void ShowAdMobBannerTopLeft() override;
    void ShowAdMobBannerTopRight() override;
    void ShowAdMobRectangleBannerBottomLeft() override;
    void ShowAdmobAdpativeBannerTop();
    void ShowAdmobAdpativeBannerTopCustomWidth();
    void ShowAdmobSmartBannerTop();
    void HideAdmobBottomLeftBanner() override;
    void HideAdmobTopLeftBanner();
    void HideAdmobTopRightBanner();
    void HideAdmobTopBanner();
    void HideAllAdmobBanners() override;

    // --- sequences ---
    Sequence showInstersitialAd();
    Sequence showVideoAd();
    Sequence rewardedIntersitial();

    void awake() override;  // creation
    void update() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

    static void describe(Describe<AdmobAdManager>& d);
    static void forgetInstance();  // for tests: as at process start

    // What the manager holds back while consent is not given (for tests and the inspector).
    bool adsAllowed();
    bool sdkStarted() const { return initStarted_; }

    void DelayInAppOpen();  // declared, so it can be a delayed call by name

  private:
    void OnInitializationComp();
    void CheckForAdIds();
    void RegisterReloadHandler(FullScreenAd& ad);
    void RegisterEventHandlers(FullScreenAd& ad);  // app-open
    void RegisterVideoAdEventHandlers(FullScreenAd& ad);
    void RegisterRewardedInterstitialEventHandlers(FullScreenAd& ad);
    void adClosed();
    void failToLoadAd();
    void gotReward();

    // Banners.
    struct Slot;
    static const Slot kSlots[6];
    void showSlot(const Slot& s);
    void hideSlot(const Slot& s);
    std::shared_ptr<BannerView> ShowAdmobBanner(std::shared_ptr<BannerView> old, AdSize size,
                                                AdPosition position);
    AdRequest CreateAdRequest() const { return {}; }
    void ListenToAdEvents(BannerView& view);
    void ChangeBannerBools(const BannerView* view, bool state);

    // The clock around full-screen ads.
    void saveTimeScale();
    void freezeClock();
    void restoreTimeScale();

    AdsSdk& sdk();
    // Wraps an SDK callback so that it does nothing once this manager's object is gone.
    template <class F>
    auto whileAlive(F fn);

    bool initStarted_ = false;
    bool frozeClock_ = false;  // the clock is at 0 because a lead-in here froze it
    static inline bool instanceTaken_ = false;
};

template <class F>
auto AdmobAdManager::whileAlive(F fn) {
    std::weak_ptr<SceneObject> obj = object().weak_from_this();
    return [obj, fn = std::move(fn)](auto&&... args) {
        auto o = obj.lock();
        if (!o || o->destroyed()) return;
        fn(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace wf
