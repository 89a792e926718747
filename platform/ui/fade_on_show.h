// FadeOnShow: a full-screen curtain that dips to its colour and back each time it is shown.
//
// Shown, its Image's alpha rises from 0 to the colour's alpha over `fadeIn` seconds, holds for
// `hold`, and falls back to 0 over `fadeOut`, even while the object stays shown: a cut behind
// it is hidden at the darkest moment, and the screen is never covered for longer than one dip.
// Game time, so it halts with the clock.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class Image;

class FadeOnShow : public Behaviour {
  public:
    static constexpr const char* kTypeName = "FadeOnShow";
    float fadeIn = 0.9f;   // seconds to the full colour
    float hold = 0;        // seconds at the full colour
    float fadeOut = 0.9f;  // seconds back to clear
    static void describe(Describe<FadeOnShow>& d) {
        d.field("fadeIn", &FadeOnShow::fadeIn).field("hold", &FadeOnShow::hold);
        d.field("fadeOut", &FadeOnShow::fadeOut);
    }

    // The curtain's alpha `t` seconds after it was shown, as a share of the full alpha.
    float shareAt(double t) const;

    void awake() override;
    void onEnable() override;
    void update() override;

  private:
    Image* image_ = nullptr;
    float fullAlpha_ = 1;
    double shownFor_ = 0;
};

}  // namespace wf
