// ThirdPersonCamera: a mouse orbit around `lookAt`: the mouse turns the camera about the target
// and raises it between level with the target and 50 degrees above it.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class ThirdPersonCamera : public Behaviour {
  public:
    static constexpr const char* kTypeName = "ThirdPersonCamera";

    static constexpr float Y_ANGLE_MIN = 0, Y_ANGLE_MAX = 50;

    Ref<SceneObject> lookAt;        // the orbit target
    Ref<SceneObject> camTransform;  // its own object, taken at start
    float distance = 5;
    float currentX = 0;   // degrees about the vertical
    float currentY = 45;  // degrees of elevation

    void start() override;
    void update() override;
    void lateUpdate() override;

    static void describe(Describe<ThirdPersonCamera>& d) {
        d.field("lookAt", &ThirdPersonCamera::lookAt)
            .field("distance", &ThirdPersonCamera::distance)
            .field("currentX", &ThirdPersonCamera::currentX)
            .field("currentY", &ThirdPersonCamera::currentY);
    }
};

// The rotation whose forward axis points along `dir` with no roll.
Quat lookRotation(Vec3 dir);

}  // namespace wf
