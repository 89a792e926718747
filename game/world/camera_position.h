// CameraPosition: sets its camera's vertical field of view from the screen's shape every frame,
// so the picture keeps its width on any aspect ratio.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/render/camera.h"

namespace wf {

class CameraPosition : public Behaviour {
  public:
    static constexpr const char* kTypeName = "CameraPosition";

    float horizontalFoV = 60;  // degrees
    Ref<Camera> _camera;       // the camera on the same object, found at start

    // The vertical field of view for a screen of width x height pixels. The factor 0.856217
    // stands where the textbook conversion has 0.5: the width kept is the one the game's
    // shots were framed with.
    static float verticalFor(float horizontalFoV, int width, int height);

    void start() override;
    void update() override;

    static void describe(Describe<CameraPosition>& d) {
        d.field("horizontalFoV", &CameraPosition::horizontalFoV)
            .field("_camera", &CameraPosition::_camera);
    }
};

}  // namespace wf
