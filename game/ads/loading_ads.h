// loadingAds: on a loading panel. While the panel shows: three banners after 0.1 s and an
// interstitial request at 3.1 s of game time; when it goes, the banners go back to the two top
// ones.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class loadingAds : public Behaviour {
  public:
    static constexpr const char* kTypeName = "loadingAds";

    Sequence loadUp();

    void onEnable() override;
    void onDisable() override;

    static void describe(Describe<loadingAds>&) {}
};

}  // namespace wf
