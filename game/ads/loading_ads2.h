// loadingAds2: on a panel that shows the bottom-left rectangle banner while it is visible.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class loadingAds2 : public Behaviour {
  public:
    static constexpr const char* kTypeName = "loadingAds2";

    void onEnable() override;
    void onDisable() override;

    static void describe(Describe<loadingAds2>&) {}
};

}  // namespace wf
