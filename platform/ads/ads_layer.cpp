// The ads layer's layout and taps.
#include "platform/ads/ads_layer.h"

#include "platform/ads/ads_sdk.h"
#include "platform/ads/consent_sdk.h"
#include "platform/core/engine.h"

namespace wf {

// Resolves a canvas point against the layers from the top down: consent form, full-screen ad, then
// banners from newest to oldest. adsLayerAt and adsLayerTap walk the same order and must keep
// doing so, or the message would name something other than what the tap hits. An SDK module absent
// from the engine counts as showing nothing.
UiRect AdsLayout::card() {
    return {160, 60, 960, 600};
}
UiRect AdsLayout::closeButton() {
    // Spans x 920 to 1100, leaving 20 units to the card's right edge at 160 + 960 = 1120.
    return {1120 - 200, 80, 180, 56};
}
UiRect AdsLayout::consentDialog() {
    return {290, 150, 700, 420};
}
UiRect AdsLayout::consentYes() {
    return {650, 470, 300, 70};
}
UiRect AdsLayout::consentNo() {
    return {330, 470, 300, 70};
}

namespace {
bool closable(const AdsSdk::Showing& s) {
    return s.elapsed >= s.length;
}
}  // namespace

std::string adsLayerAt(const Engine& engine, float x, float y) {
    // The consent form is drawn above everything, then a full-screen ad, then banners.
    if (auto* consent = engine.module<ConsentSdk>(); consent && consent->formShowing())
        return "the consent form";
    auto* ads = engine.module<AdsSdk>();
    if (!ads) return "";
    // The point is not compared with the card: the dimmed area around it belongs to the ad as
    // well.
    if (auto s = ads->showing())
        return std::string("the full-screen ") + adFormatName(s->format) + " ad";
    auto banners = ads->visibleBanners();
    // Reverse creation order, so where banners overlap the newer one is found first.
    for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
        AdRect r = (*it)->rect();
        if (UiRect{r.x, r.y, r.w, r.h}.contains(x, y))
            return "a banner ad (" + (*it)->unitId() + ")";
    }
    return "";
}

bool adsLayerBlocksGame(const Engine& engine) {
    auto* consent = engine.module<ConsentSdk>();
    auto* ads = engine.module<AdsSdk>();
    return (consent && consent->formShowing()) || (ads && ads->fullScreenShowing());
}

bool adsLayerConsentShowing(const Engine& engine) {
    auto* consent = engine.module<ConsentSdk>();
    return consent && consent->formShowing();
}

bool adsLayerTap(Engine& engine, float x, float y) {
    if (auto* consent = engine.module<ConsentSdk>(); consent && consent->formShowing()) {
        if (AdsLayout::consentYes().contains(x, y))
            consent->answerForm(true);
        else if (AdsLayout::consentNo().contains(x, y))
            consent->answerForm(false);
        // Taken even when neither button was hit, so nothing beneath the form reacts.
        return true;
    }
    auto* ads = engine.module<AdsSdk>();
    if (!ads) return false;
    if (auto s = ads->showing()) {
        // Tested before the card, which contains the button; the other way round, every close
        // would count as a click on the ad.
        if (AdsLayout::closeButton().contains(x, y)) {
            if (closable(*s)) ads->closeShowing();  // before that it is only the countdown
        } else if (AdsLayout::card().contains(x, y)) {
            ads->clickShowing();
        }
        return true;
    }
    auto banners = ads->visibleBanners();
    for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
        AdRect r = (*it)->rect();
        if (UiRect{r.x, r.y, r.w, r.h}.contains(x, y)) {
            ads->clickBanner(**it);
            return true;
        }
    }
    return false;
}

}  // namespace wf
