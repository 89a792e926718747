// FadeOnShow: the dip of a screen curtain.
#include "platform/ui/fade_on_show.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"

namespace wf {

// Drives an Image's alpha through a rise, a hold and a fall. awake() saves the full alpha,
// onEnable() restarts the time and update() advances it, both scaling by shareAt().
float FadeOnShow::shareAt(double t) const {
    double in = std::max(0.0f, fadeIn), keep = std::max(0.0f, hold), out = std::max(0.0f, fadeOut);
    if (t < 0) return 0;
    // The strict comparison skips a phase of zero length, so nothing is divided by 0.
    if (t < in) return float(t / in);
    t -= in;
    if (t < keep) return 1;
    t -= keep;
    if (t < out) return float(1 - t / out);
    return 0;
}

void FadeOnShow::awake() {
    image_ = object().get<Image>();
    if (!image_) {
        Log::warn("FadeOnShow on " + object().path() + ": no Image to fade", "ui");
        return;
    }
    // Must be read before the next line clears it.
    fullAlpha_ = image_->color.a;
    image_->color.a = 0;
}

void FadeOnShow::onEnable() {
    shownFor_ = 0;
    if (image_) image_->color.a = fullAlpha_ * shareAt(0);
}

void FadeOnShow::update() {
    shownFor_ += engine().clock().deltaTime();
    if (image_) image_->color.a = fullAlpha_ * shareAt(shownFor_);
}

}  // namespace wf
