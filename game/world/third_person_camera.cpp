// ThirdPersonCamera: the orbit.
#include "game/world/third_person_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace wf {

// Orbits the camera in two steps: update() gathers mouse movement into two angles, and
// lateUpdate() turns them into a position and aims the camera with lookRotation. start() must have
// set camTransform first. A direction shorter than 1e-6 has no usable heading and gives the
// default rotation.
Quat lookRotation(Vec3 dir) {
    float len = dir.length();
    if (len < 1e-6f) return {};
    Vec3 f = dir * (1 / len);
    constexpr float kDeg = 180.0f / std::numbers::pi_v<float>;
    float pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * kDeg;
    float yaw = std::atan2(f.x, f.z) * kDeg;
    return Quat::euler({pitch, yaw, 0});
}

void ThirdPersonCamera::start() {
    camTransform.reset(&object());
}

void ThirdPersonCamera::update() {
    Input& in = Input::of(engine());
    currentX += in.axis("Mouse X");
    currentY = std::clamp(currentY + in.axis("Mouse Y"), Y_ANGLE_MIN, Y_ANGLE_MAX);
}

void ThirdPersonCamera::lateUpdate() {
    Vec3 target = lookAt->position();
    // Starts `distance` behind the target and swings by the angles: yaw 0, elevation 45 and
    // distance 5 give about (0, 3.54, -3.54).
    Vec3 offset = Quat::euler({currentY, currentX, 0}) * Vec3{0, 0, -distance};
    SceneObject& cam = *camTransform;
    cam.setPosition(target + offset);
    cam.setRotation(lookRotation(target - cam.position()));
}

}  // namespace wf
