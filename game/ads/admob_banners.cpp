// AdmobAdManager: the six banner slots and the shared rotation of banner unit ids.
#include "game/ads/admob_ad_manager.h"

namespace wf {

// Drives the banner slots from one table, whose rows use member pointers to name a slot's view and
// flags, so the public methods only pick an index. showSlot creates a banner while the slot is not
// loaded and otherwise shows the one it holds. The SDK's load events come back through
// ChangeBannerBools, which finds the slot by comparing view pointers and sets its flags. Creating
// a banner also moves bannerInc on, which all slots share.
struct AdmobAdManager::Slot {
    std::shared_ptr<BannerView> AdmobAdManager::*view;
    bool AdmobAdManager::*loaded;
    bool AdmobAdManager::*showing;
    // A function rather than a value, so the size is worked out when a banner is created and not
    // while the static table is being initialised.
    AdSize (*size)();
    AdPosition position;
};

namespace {
AdSize fullWidthAdaptive() {
    return AdSize::anchoredAdaptive(AdsSdk::kCanvasWidth);
}
AdSize customWidthAdaptive() {
    return AdSize::anchoredAdaptive(500);
}
}  // namespace

// Index order is used below: top-left, top-right, rectangle, full adaptive, custom, smart.
const AdmobAdManager::Slot AdmobAdManager::kSlots[6] = {
    {&AdmobAdManager::bannerViewTopLeft, &AdmobAdManager::bannerViewTopLeftLoaded,
     &AdmobAdManager::bannerViewTopLeftShowing, &AdSize::banner, AdPosition::TopLeft},
    {&AdmobAdManager::bannerViewTopRight, &AdmobAdManager::bannerViewTopRightLoaded,
     &AdmobAdManager::bannerViewTopRightShowing, &AdSize::banner, AdPosition::TopRight},
    {&AdmobAdManager::bannerViewRectangleBottomLeft,
     &AdmobAdManager::bannerViewRectangleBottomLeftLoaded,
     &AdmobAdManager::bannerViewRectangleBottomLeftShowing, &AdSize::mediumRectangle,
     AdPosition::BottomLeft},
    {&AdmobAdManager::bannerViewFullAdaptiveTop, &AdmobAdManager::bannerViewFullAdaptiveTopLoaded,
     &AdmobAdManager::bannerViewFullAdaptiveTopShowing, &fullWidthAdaptive, AdPosition::Top},
    {&AdmobAdManager::bannerViewCustomWidthAdaptiveTop,
     &AdmobAdManager::bannerViewCustomWidthAdaptiveTopLoaded,
     &AdmobAdManager::bannerViewCustomWidthAdaptiveTopShowing, &customWidthAdaptive,
     AdPosition::Top},
    {&AdmobAdManager::bannerViewSmartTop, &AdmobAdManager::bannerViewSmartTopLoaded,
     &AdmobAdManager::bannerViewSmartTopShowing, &AdSize::smartBanner, AdPosition::Top},
};

void AdmobAdManager::showSlot(const Slot& s) {
    if (!(this->*s.loaded)) {
        // Also while an earlier banner of the slot is still loading: that one is replaced.
        // Before consent allows requests nothing is created; a later show request will.
        if (!adsAllowed()) return;
        // ChangeBannerBools can match the new view only after this assignment, so its load event
        // has to arrive later than this. The loaded flag stays false until then.
        this->*s.view = ShowAdmobBanner(this->*s.view, s.size(), s.position);
    } else if (this->*s.view) {
        (this->*s.view)->show();
        this->*s.showing = true;
    }
}

void AdmobAdManager::hideSlot(const Slot& s) {
    // The view and its loaded flag are kept, so the next showSlot can show the same banner without
    // a new request.
    if (this->*s.view) (this->*s.view)->hide();
    this->*s.showing = false;
}

std::shared_ptr<BannerView> AdmobAdManager::ShowAdmobBanner(std::shared_ptr<BannerView> old,
                                                            AdSize size, AdPosition position) {
    if (old) old->destroy();
    std::string id = AdsSdk::testUnitId(AdFormat::Banner);
    if (!ShowTestAds) {
        // With ids {a, b, c}, successive banners take a, b, c and then a again, whichever slots
        // ask. An empty entry uses the test id but still takes its turn. With an empty list the
        // test id is used and bannerInc goes back to 0.
        int i = bannerInc;
        int n = int(admobBannerIds.size());
        if (i >= 0 && i < n && !admobBannerIds[size_t(i)].empty()) id = admobBannerIds[size_t(i)];
        bannerInc = i + 1;
        if (bannerInc >= n) bannerInc = 0;
    }
    auto view = sdk().createBanner(id, size, position);
    view->load(CreateAdRequest());
    ListenToAdEvents(*view);
    return view;
}

void AdmobAdManager::ListenToAdEvents(BannerView& view) {
    // The callbacks only compare this pointer and do not dereference it. A shared_ptr captured
    // here would make the view own itself through its own callback.
    const BannerView* v = &view;
    view.onLoaded = whileAlive([this, v] { ChangeBannerBools(v, true); });
    view.onFailedToLoad = whileAlive([this, v](const AdError&) { ChangeBannerBools(v, false); });
}

void AdmobAdManager::ChangeBannerBools(const BannerView* view, bool state) {
    for (const Slot& s : kSlots) {
        if ((this->*s.view).get() == view) {
            // A failed load clears both flags, so the next show request builds a new banner
            // instead of showing this one.
            this->*s.loaded = state;
            this->*s.showing = state;
            return;
        }
    }
}

void AdmobAdManager::ShowAdMobBannerTopLeft() {
    showSlot(kSlots[0]);
}
void AdmobAdManager::ShowAdMobBannerTopRight() {
    showSlot(kSlots[1]);
}
void AdmobAdManager::ShowAdMobRectangleBannerBottomLeft() {
    showSlot(kSlots[2]);
}
void AdmobAdManager::ShowAdmobAdpativeBannerTop() {
    showSlot(kSlots[3]);
}
void AdmobAdManager::ShowAdmobAdpativeBannerTopCustomWidth() {
    showSlot(kSlots[4]);
}
void AdmobAdManager::ShowAdmobSmartBannerTop() {
    showSlot(kSlots[5]);
}

void AdmobAdManager::HideAdmobTopLeftBanner() {
    hideSlot(kSlots[0]);
}
void AdmobAdManager::HideAdmobTopRightBanner() {
    hideSlot(kSlots[1]);
}
void AdmobAdManager::HideAdmobBottomLeftBanner() {
    hideSlot(kSlots[2]);
}

void AdmobAdManager::HideAdmobTopBanner() {
    hideSlot(kSlots[3]);
    hideSlot(kSlots[4]);
    hideSlot(kSlots[5]);
}

// Together these calls cover all six indexes; a slot added to the table needs its own call here.
void AdmobAdManager::HideAllAdmobBanners() {
    HideAdmobTopBanner();
    hideSlot(kSlots[2]);
    hideSlot(kSlots[0]);
    hideSlot(kSlots[1]);
}

}  // namespace wf
