// TransparencyController: fades a set of UI images to see-through (alpha 80/255) and back to
// opaque, all at once, over `transitionDuration` seconds of game time.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/ui/ui.h"

namespace wf {

class TransparencyController : public Behaviour {
  public:
    static constexpr const char* kTypeName = "TransparencyController";

    Table<Image> images;
    float transitionDuration = 1;  // seconds, every fade

    static constexpr float kSeeThrough = 80.0f / 255.0f;

    void SetTransparencyTo80();     // every image towards alpha 80/255
    void ResetTransparencyTo255();  // every image towards alpha 1
    // The fade of one image. Fades of the same image started together both write every frame.
    Sequence FadeToAlpha(Ref<Image> image, float targetAlpha);

    static void describe(Describe<TransparencyController>& d) {
        d.field("images", &TransparencyController::images)
            .field("transitionDuration", &TransparencyController::transitionDuration);
        d.handler("SetTransparencyTo80", &TransparencyController::SetTransparencyTo80)
            .handler("ResetTransparencyTo255", &TransparencyController::ResetTransparencyTo255);
    }

  private:
    void fadeAll(float targetAlpha);
};

}  // namespace wf
