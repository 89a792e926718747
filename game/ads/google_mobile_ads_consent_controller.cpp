// GoogleMobileAdsConsentController: the consent flow at scene start.
#include "game/ads/google_mobile_ads_consent_controller.h"

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {

template <class F>
auto GoogleMobileAdsConsentController::whileAlive(F fn) {
    std::weak_ptr<SceneObject> obj = object().weak_from_this();
    return [obj, fn = std::move(fn)](std::optional<FormError> e) {
        auto o = obj.lock();
        if (!o || o->destroyed()) return;
        fn(std::move(e));
    };
}

void GoogleMobileAdsConsentController::start() {
    FuncStart();
}

void GoogleMobileAdsConsentController::FuncStart() {
    ConsentRequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    ConsentSdk::of(engine()).requestConsentInfoUpdate(
        params, whileAlive([this](std::optional<FormError> e) { OnConsentInfoUpdated(e); }));
}

void GoogleMobileAdsConsentController::OnConsentInfoUpdated(std::optional<FormError> error) {
    if (error) {
        Log::error(error->text());
        return;
    }
    // The dismissal is handled even when the player has moved on to another scene meanwhile:
    // it only logs.
    ConsentSdk::of(engine()).loadAndShowConsentFormIfRequired([](std::optional<FormError> e) {
        Log::info("Consent form Required");
        if (e) Log::error(e->text());
    });
}

}  // namespace wf
