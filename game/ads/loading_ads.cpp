// loadingAds: the loading panel's banners and interstitial.
#include "game/ads/loading_ads.h"

#include "game/ads/ad_access.h"

namespace wf {

void loadingAds::onEnable() {
    startSequence("loadUp", loadUp());
}

Sequence loadingAds::loadUp() {
    co_await wait(0.1);
    ads::ifManager([](AdManagerSurface& a) {
        a.ShowAdMobBannerTopLeft();
        a.ShowAdMobBannerTopRight();
        a.ShowAdMobRectangleBannerBottomLeft();
    });
    co_await wait(3);
    ads::ifManager([](AdManagerSurface& a) { a.ShowAdmobInterstitialAd(); });
}

void loadingAds::onDisable() {
    // The sequence ends with the panel, so a panel gone within 3.1 s requests no interstitial.
    ads::ifManager([](AdManagerSurface& a) {
        a.HideAllAdmobBanners();
        a.ShowAdMobBannerTopLeft();
        a.ShowAdMobBannerTopRight();
        a.HideAdmobBottomLeftBanner();
    });
}

}  // namespace wf
