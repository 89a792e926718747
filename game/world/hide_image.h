// HideImage: hides one object when its scene starts.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class HideImage : public Behaviour {
  public:
    static constexpr const char* kTypeName = "HideImage";

    Ref<SceneObject> controlsImage;

    void start() override;

    static void describe(Describe<HideImage>& d) {
        d.field("controlsImage", &HideImage::controlsImage);
    }
};

}  // namespace wf
