// loadingAds2: the rectangle banner follows its panel.
#include "game/ads/loading_ads2.h"

#include "game/ads/ad_access.h"

namespace wf {

void loadingAds2::onEnable() {
    ads::ifManager([](AdManagerSurface& a) { a.ShowAdMobRectangleBannerBottomLeft(); });
}

void loadingAds2::onDisable() {
    ads::ifManager([](AdManagerSurface& a) { a.HideAdmobBottomLeftBanner(); });
}

}  // namespace wf
