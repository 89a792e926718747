// ChaseCamera: smooth follow and look-around in real frame time.
#include "platform/vehicle/chase_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace wf {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

Quat lookRotation(Vec3 dir) {
    float len = dir.length();
    if (len < 1e-6f) return {};
    dir = dir * (1.0f / len);
    float yaw = std::atan2(dir.x, dir.z) / kDegrees;
    float pitch = -std::asin(std::clamp(dir.y, -1.0f, 1.0f)) / kDegrees;
    return Quat::euler({pitch, yaw, 0});
}

// `v` turned about the vertical by `degrees`, so that a point behind a target facing +z moves
// towards its +x side for a positive angle.
Vec3 turnAboutY(Vec3 v, float degrees) {
    float a = degrees * kDegrees, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.z * s, v.y, v.x * s + v.z * c};
}

// Eases `v` towards `goal` at `rate` per second; exactly there once within a hundredth.
float ease(float v, float goal, float rate, float dt) {
    v += (goal - v) * (1.0f - std::exp(-rate * dt));
    return std::abs(goal - v) < 0.01f ? goal : v;
}

}  // namespace

SceneObject* ChaseCamera::followed() {
    if (SceneObject* t = target.get()) return t;
    // The bus found last time, while it is still the shown "Player": no scan of the scene every
    // frame.
    if (SceneObject* f = found_.get(); f && f->compareTag("Player") && f->activeInHierarchy())
        return f;
    SceneObject* found = nullptr;
    engine().forEachActiveObject([&](SceneObject& o) {
        if (!found && o.compareTag("Player")) found = &o;
    });
    found_.reset(found);
    return found;
}

Vec3 ChaseCamera::followGoal(const SceneObject& t) const {
    float d = nearView ? nearDistance : distance, h = nearView ? nearHeight : height;
    Vec3 back = t.forward() * -d;
    return t.position() + Vec3{back.x, h, back.z};
}

void ChaseCamera::look(float dt) {
    Input& in = Input::of(engine());
    float sx = in.axis("lookX"), sy = in.axis("lookY");
    if (in.held("look")) {
        // The mouse turns the view by as much as it moved, and it stays there while held.
        lookYaw += in.axis("lookDragX") * 100 * lookDragDegrees;
        lookPitch += in.axis("lookDragY") * 100 * lookDragDegrees;
    } else if (sx != 0 || sy != 0) {
        // A stick holds the view where it points: pushing down looks from higher up.
        lookYaw = ease(lookYaw, sx * lookStickYaw, 8, dt);
        lookPitch = ease(lookPitch, sy * lookStickPitch, 8, dt);
    } else {
        lookYaw = ease(lookYaw, 0, lookReturn, dt);
        lookPitch = ease(lookPitch, 0, lookReturn, dt);
    }
    lookYaw = std::clamp(lookYaw, -180.0f, 180.0f);
    lookPitch = std::clamp(lookPitch, kMinPitch, kMaxPitch);
}

void ChaseCamera::place(const SceneObject& t) {
    Vec3 centre = t.position() + Vec3{0, lookHeight, 0};
    Vec3 rel = follow_ - centre;
    float flat = std::sqrt(rel.x * rel.x + rel.z * rel.z);
    if (flat > 1e-4f && (lookYaw != 0 || lookPitch != 0)) {
        // Round the target on the sphere the follow position lies on.
        float elevation = std::atan2(rel.y, flat) + lookPitch * kDegrees;
        elevation = std::clamp(elevation, -80 * kDegrees, 80 * kDegrees);
        float r = rel.length();
        Vec3 dir = turnAboutY(Vec3{rel.x / flat, 0, rel.z / flat}, lookYaw);
        rel = dir * (r * std::cos(elevation)) + Vec3{0, r * std::sin(elevation), 0};
    }
    Vec3 pos = centre + rel;
    object().setPosition(pos);
    object().setRotation(lookRotation(centre - pos));
}

void ChaseCamera::snap() {
    SceneObject* t = followed();
    if (!t) return;
    follow_ = followGoal(*t);
    following_ = true;
    place(*t);
}

void ChaseCamera::lateUpdate() {
    SceneObject* t = followed();
    if (!t) return;
    float dt = float(engine().clock().realDeltaTime());
    if (!following_) {
        follow_ = object().position();
        following_ = true;
    }
    look(dt);
    float k = 1.0f - std::exp(-smoothing * dt);
    follow_ = follow_ + (followGoal(*t) - follow_) * k;
    place(*t);
}

}  // namespace wf
