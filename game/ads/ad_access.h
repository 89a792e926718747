// The game's way to the ad manager: one registered manager, reached only through adManager(),
// and every call skipped while none exists.
#pragma once

#include "platform/core/behaviour.h"

namespace wf {

// The operations the rest of the game calls on the ad manager. None returns a value or reports
// success; callers never wait for an ad.
class AdManagerSurface {
  public:
    virtual ~AdManagerSurface() = default;
    virtual void ShowAdMobBannerTopLeft() = 0;
    virtual void ShowAdMobBannerTopRight() = 0;
    virtual void ShowAdMobRectangleBannerBottomLeft() = 0;
    virtual void HideAdmobBottomLeftBanner() = 0;
    virtual void ShowRewardedVideoAd() = 0;
    virtual void ShowAdmobInterstitialAd() = 0;
    virtual void HideAllAdmobBanners() = 0;
};

namespace ads {

// Registers the manager (its component lives on `owner`). The first registration in the
// process holds; later ones are ignored, as the manager is created once and kept alive.
void registerManager(Component& owner, AdManagerSurface& manager);
// The manager when it exists: registered and its object not destroyed; else nullptr.
AdManagerSurface* manager();
bool exists();
// For tests: forget the registration, as at process start.
void resetForTests();

// Calls `op` on the manager when it exists; otherwise the step is skipped.
template <class Op>
void ifManager(Op&& op) {
    if (AdManagerSurface* m = manager()) op(*m);
}

}  // namespace ads
}  // namespace wf
