// ChaseCamera: smooth follow in real frame time.
#include "platform/vehicle/chase_camera.h"

#include <cmath>

#include "platform/core/engine.h"

namespace wf {

namespace {

Quat lookRotation(Vec3 dir) {
    float len = dir.length();
    if (len < 1e-6f) return {};
    dir = dir * (1.0f / len);
    float yaw = std::atan2(dir.x, dir.z) * 180.0f / 3.14159265f;
    float pitch = -std::asin(dir.y) * 180.0f / 3.14159265f;
    return Quat::euler({pitch, yaw, 0});
}

}  // namespace

SceneObject* ChaseCamera::followed() {
    if (SceneObject* t = target.get()) return t;
    SceneObject* found = nullptr;
    engine().forEachObject([&](SceneObject& o) {
        if (!found && o.compareTag("Player") && o.activeInHierarchy()) found = &o;
    });
    return found;
}

void ChaseCamera::snap() {
    SceneObject* t = followed();
    if (!t) return;
    Vec3 back = t->forward() * -distance;
    Vec3 goal = t->position() + Vec3{back.x, height, back.z};
    object().setPosition(goal);
    object().setRotation(lookRotation(t->position() + Vec3{0, lookHeight, 0} - goal));
}

void ChaseCamera::lateUpdate() {
    SceneObject* t = followed();
    if (!t) return;
    Vec3 back = t->forward() * -distance;
    Vec3 goal = t->position() + Vec3{back.x, height, back.z};
    float k = 1.0f - std::exp(-smoothing * float(engine().clock().realDeltaTime()));
    Vec3 pos = object().position();
    pos = pos + (goal - pos) * k;
    object().setPosition(pos);
    object().setRotation(lookRotation(t->position() + Vec3{0, lookHeight, 0} - pos));
}

}  // namespace wf
