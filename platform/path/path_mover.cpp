// PathMover: the frame step along the polyline.
#include "platform/path/path_mover.h"

#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {

void PathMover::describe(Describe<PathMover>& d) {
    d.field("points", &PathMover::points)
        .field("speed", &PathMover::speed)
        .range(0, 1e5)
        .field("loop", &PathMover::loop)
        .field("faceDirection", &PathMover::faceDirection)
        .field("startAtFirstPoint", &PathMover::startAtFirstPoint)
        .field("relativeToParent", &PathMover::relativeToParent)
        .field("hideAtEnd", &PathMover::hideAtEnd)
        .handler("restart", &PathMover::restart);
}

Vec3 PathMover::point(int i) const {
    size_t k = size_t(i) * 3;
    return {points[k], points[k + 1], points[k + 2]};
}

float PathMover::length() const {
    float sum = 0;
    for (int i = 1; i < pointCount(); ++i) sum += (point(i) - point(i - 1)).length();
    return sum;
}

float PathMover::loopLength() const {
    int n = pointCount();
    return n > 1 ? length() + (point(0) - point(n - 1)).length() : 0;
}

void PathMover::restart() {
    begun_ = false;
    finished_ = false;
    next_ = 0;
    travelled_ = 0;
}

void PathMover::face(Vec3 dir) {
    if (!faceDirection || std::abs(dir.x) + std::abs(dir.z) < 1e-6f) return;
    float yaw = std::atan2(dir.x, dir.z) * 180.0f / std::numbers::pi_v<float>;
    object().setRotation(Quat::euler({0, yaw, 0}));
}

void PathMover::arrive() {
    finished_ = true;
    if (hideAtEnd) object().setActive(false);
}

void PathMover::update() {
    int n = pointCount();
    if (n == 0 || finished_) return;
    if (points.size() % 3 != 0 && !begun_)
        Log::warn("PathMover on " + object().path() +
                      ": points is not a list of x, y, z triples; "
                      "the extra numbers are ignored",
                  "path");
    SceneObject& o = object();
    if (!begun_) {
        begun_ = true;
        route_.clear();
        SceneObject* frame = relativeToParent ? o.parent() : nullptr;
        for (int i = 0; i < n; ++i) {
            Vec3 p = point(i);
            route_.push_back(
                frame ? frame->position() + frame->rotation() * (p * frame->lossyScale()) : p);
        }
        at_ = o.position();
        if (startAtFirstPoint) {
            at_ = route_[0];
            o.setPosition(route_[0]);
            next_ = 1;
            if (n > 1) face(route_[1] - route_[0]);
        }
    }
    float step = std::max(0.0f, speed) * float(engine().clock().deltaTime());
    // Walk the whole step, over as many corners as it reaches. Once round a loop, whole laps
    // are taken off at once; a loop with no length has nowhere to go. Either way the frame ends.
    int corners = 0;
    bool lapped = false;
    while (step > 0 && !finished_) {
        if (loop && corners > n) {
            // Measured on the route as walked (a parent's scale included).
            float lap = (route_.front() - route_.back()).length();
            for (size_t i = 1; i < route_.size(); ++i) lap += (route_[i] - route_[i - 1]).length();
            if (lapped || !(lap > 1e-6f)) break;
            float rest = std::fmod(step, lap);
            travelled_ += step - rest;
            step = rest;
            lapped = true;
            corners = 0;
            if (!(step > 0)) break;
        }
        if (next_ >= n) {
            if (loop && n > 1) {
                next_ = 0;  // back to the first point, along the closing edge
            } else {
                arrive();
                break;
            }
        }
        // A parent-frame walk stays where it is in the world when the parent moves on.
        Vec3 pos = relativeToParent ? at_ : o.position();
        Vec3 goal = route_[size_t(next_)];
        Vec3 to = goal - pos;
        float dist = to.length();
        if (dist <= step) {
            at_ = goal;
            o.setPosition(goal);
            travelled_ += dist;
            step -= dist;
            ++next_;
            ++corners;
            if (next_ < n)
                face(route_[size_t(next_)] - goal);
            else if (!loop)
                arrive();
        } else {
            at_ = pos + to * (step / dist);
            o.setPosition(at_);
            face(to);
            travelled_ += step;
            step = 0;
        }
    }
}

}  // namespace wf
