// Lightning: while its object is shown, flashes `lightning` at random and plays a random thunder
// clip on its own audio source; hiding the object ends the storm until it is shown again.
#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class Lightning : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Lightning";

    float offMin = 5, offMax = 30;      // seconds of dark between flashes
    float onMin = 0.05f, onMax = 0.1f;  // seconds the flash stays after the thunder starts
    Ref<SceneObject> lightning;         // the flash
    std::vector<std::string> Thunder;   // clips, one picked per flash

    // The flash shows for a random 0.25 .. 2 s before its thunder.
    static constexpr float kLeadMin = 0.25f, kLeadMax = 2.0f;

    void onEnable() override;

    static void describe(Describe<Lightning>& d) {
        d.field("offMin", &Lightning::offMin).field("offMax", &Lightning::offMax);
        d.field("onMin", &Lightning::onMin).field("onMax", &Lightning::onMax);
        d.field("lightning", &Lightning::lightning).field("Thunder", &Lightning::Thunder);
    }

  private:
    Sequence lighter();
    float between(float lo, float hi);
};

}  // namespace wf
