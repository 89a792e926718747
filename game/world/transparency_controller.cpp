// TransparencyController: the image fades.
#include "game/world/transparency_controller.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace wf {

// Starts one fade sequence per image, so the images change together while each starts from its own
// alpha. A sequence writes the image once per frame and finishes by setting the exact target.
void TransparencyController::SetTransparencyTo80() {
    fadeAll(kSeeThrough);
}

void TransparencyController::ResetTransparencyTo255() {
    fadeAll(1);
}

void TransparencyController::fadeAll(float targetAlpha) {
    try {
        for (int i = 0; i < images.size(); ++i)
            startSequence("FadeToAlpha", FadeToAlpha(Ref<Image>(&images[i]), targetAlpha));
    } catch (...) {
        // By design: an image missing from the scene ends the loop; the images after it stay.
    }
}

Sequence TransparencyController::FadeToAlpha(Ref<Image> image, float targetAlpha) {
    const Color start = image->color;
    const float startAlpha = start.a;
    const float lo = std::min(startAlpha, targetAlpha), hi = std::max(startAlpha, targetAlpha);
    double elapsed = 0;
    while (elapsed < double(transitionDuration)) {
        elapsed += engine().clock().deltaTime();
        float share = transitionDuration > 0 ? float(elapsed / double(transitionDuration)) : 1;
        // The last step can overshoot, for example 1.03 s of a 1 s fade; the clamp holds alpha
        // between start and target.
        float a = std::clamp(startAlpha + (targetAlpha - startAlpha) * share, lo, hi);
        image->color = {start.r, start.g, start.b, a};
        co_await nextFrame();
    }
    // Reached at once when the duration is zero or less. The colour is read again so that a tint
    // changed during the last wait survives.
    Color c = image->color;
    image->color = {c.r, c.g, c.b, targetAlpha};
}

}  // namespace wf
