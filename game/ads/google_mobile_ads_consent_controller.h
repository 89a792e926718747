// GoogleMobileAdsConsentController: runs the consent SDK's flow when its scene starts: refreshes
// the player's consent information and shows the consent form where one is required. The ad
// manager waits for the consent SDK's answer before it requests anything.
#pragma once

#include <optional>

#include "platform/ads/consent_sdk.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class GoogleMobileAdsConsentController : public Behaviour {
  public:
    static constexpr const char* kTypeName = "GoogleMobileAdsConsentController";

    void* _consentForm = nullptr;  // kept for the scenes; nothing uses it

    void start() override;  // FuncStart on the scene's first frame

    static void describe(Describe<GoogleMobileAdsConsentController>&) {}

  private:
    void FuncStart();
    void OnConsentInfoUpdated(std::optional<FormError> error);
    // SDK callbacks that find this controller's scene gone do nothing.
    template <class F>
    auto whileAlive(F fn);
};

}  // namespace wf
