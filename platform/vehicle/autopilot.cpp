// Autopilot: pure-pursuit steering and a speed plan along a DrivePath.
#include "platform/vehicle/autopilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/vehicle/traffic.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_controls.h"

namespace wf {

namespace {

constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
constexpr float kDecel = 1.6f;  // m/s^2 planned for stopping: a calm stop, well inside the brakes
constexpr float kStopMargin = 0.8f;    // aim to stand still this far before the last point
constexpr float kSlowPast = 4.0f;      // a slow point's speed holds this far past it
constexpr float kSlowLead = 6.0f;      // and is planned for this far before it (the brakes lag)
constexpr float kTrafficDecel = 2.2f;  // m/s^2 planned for stopping behind traffic or at a light
constexpr float kTrafficGap = 3.0f;    // metres left to what it waits behind
constexpr float kTrafficSpacing = 0.5f;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

float flatLength(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

Vec3 DrivePath::point(int i) const {
    size_t k = size_t(i) * 3;
    return {points[k], points[k + 1], points[k + 2]};
}

float DrivePath::length() const {
    float total = 0;
    for (int i = 1; i < pointCount(); ++i) total += flatLength(point(i) - point(i - 1));
    return total;
}

DrivePath* DrivePath::current(Engine& engine) {
    DrivePath* found = nullptr;
    engine.forEachActiveObject([&](SceneObject& o) {
        if (found) return;
        if (auto* p = o.get<DrivePath>(); p && p->pointCount() >= 2) found = p;
    });
    return found;
}

Autopilot& Autopilot::of(Engine& engine) {
    if (auto* a = engine.module<Autopilot>()) return *a;
    return engine.addModule(std::make_unique<Autopilot>(engine));
}

Autopilot* Autopilot::find(Engine& engine) {
    return engine.module<Autopilot>();
}

void Autopilot::engage() {
    engaged_ = true;
    arrived_ = false;
    path_.reset();  // found again at the next step, from where the vehicle stands
}

void Autopilot::disengage() {
    if (!engaged_) return;
    engaged_ = false;
    arrived_ = false;
    if (Vehicle* v = Vehicle::active(engine_)) {
        v->setThrottle(0);
        v->setBrake(0);
        v->setHandbrake(0);
        v->setSteer(0);
    }
}

bool Autopilot::controlsHidden() {
    if (!controls_) controls_.reset(engine_.findComponent<VehicleControls>());
    return controls_ && !controls_->isActiveAndEnabled();
}

void Autopilot::fixedStep(double) {
    if (!engaged_) return;
    Vehicle* v = Vehicle::active(engine_);
    if (!v) return;
    holding_ = controlsHidden();
    if (holding_) {
        v->setThrottle(0);
        v->setSteer(0);
        v->setBrake(1);
        return;
    }
    // The path of the shown level; looked for again only when it is hidden or gone.
    DrivePath* path =
        path_ && path_->object().activeInHierarchy() ? path_.get() : DrivePath::current(engine_);
    if (!path) {
        // Nowhere to go: stand still rather than roll on with the last input.
        v->setThrottle(0);
        v->setSteer(0);
        v->setBrake(1);
        return;
    }
    if (path_.get() != path) {
        path_.reset(path);
        segment_ = 0;
        // Start on the segment nearest the vehicle, so engaging mid-road does not turn back.
        Vec3 pos = flat(v->object().position());
        float best = 1e30f;
        for (int i = 0; i + 1 < path->pointCount(); ++i) {
            Vec3 a = flat(path->point(i)), b = flat(path->point(i + 1));
            Vec3 ab = b - a;
            float len2 = dot(ab, ab);
            float t = len2 > 0 ? std::clamp(dot(pos - a, ab) / len2, 0.0f, 1.0f) : 0;
            float d = flatLength(a + ab * t - pos);
            if (d < best) {
                best = d;
                segment_ = i;
            }
        }
    }
    drive(*v, *path);
}

void Autopilot::drive(Vehicle& v, const DrivePath& path) {
    const int n = path.pointCount();
    Vec3 pos = flat(v.object().position());
    Vec3 fwd = flat(v.object().forward());
    float fl = flatLength(fwd);
    fwd = fl > 1e-4f ? fwd * (1 / fl) : Vec3{0, 0, 1};
    const Vec3 right{fwd.z, 0, -fwd.x};

    // Where along the path: the current segment, moving on once past its end.
    std::vector<float> start(size_t(n), 0);
    for (int i = 1; i < n; ++i)
        start[size_t(i)] = start[size_t(i - 1)] + flatLength(path.point(i) - path.point(i - 1));
    const float total = start[size_t(n - 1)];
    auto project = [&](int i, float& t) {
        Vec3 a = flat(path.point(i)), ab = flat(path.point(i + 1)) - a;
        float len2 = dot(ab, ab);
        t = len2 > 0 ? dot(pos - a, ab) / len2 : 1;
    };
    float t = 0;
    project(segment_, t);
    while (t > 1 && segment_ + 2 < n) {
        ++segment_;
        project(segment_, t);
    }
    float segLen = start[size_t(segment_ + 1)] - start[size_t(segment_)];
    along_ = start[size_t(segment_)] + std::clamp(t, 0.0f, 1.0f) * segLen;
    remaining_ = std::max(0.0f, total - along_);
    if (t > 1) remaining_ = 0;  // past the end of the last segment

    auto pointAt = [&](float s) {
        s = std::clamp(s, 0.0f, total);
        int i = 0;
        while (i + 2 < n && start[size_t(i + 1)] < s) ++i;
        float len = start[size_t(i + 1)] - start[size_t(i)];
        float k = len > 0 ? (s - start[size_t(i)]) / len : 0;
        Vec3 a = flat(path.point(i)), b = flat(path.point(i + 1));
        return a + (b - a) * k;
    };
    auto directionAt = [&](float s) {
        Vec3 d = pointAt(std::min(s + 1, total)) - pointAt(std::max(s - 1, 0.0f));
        float l = flatLength(d);
        return l > 1e-4f ? d * (1 / l) : fwd;
    };

    const float speed = v.forwardSpeedKmh() / 3.6f;
    if (remaining_ <= kStopMargin || (remaining_ < 3 && std::abs(speed) < 0.3f)) arrived_ = true;
    if (arrived_) {
        v.setThrottle(0);
        v.setSteer(0);
        v.setBrake(1);
        return;
    }
    v.driveGear();

    // Steering: pure pursuit towards a point ahead on the path.
    float lookahead = std::clamp(4.0f + std::abs(speed) * 0.9f, 5.0f, 16.0f);
    Vec3 goal = pointAt(along_ + lookahead);
    if (remaining_ < lookahead) goal = goal + directionAt(total) * (lookahead - remaining_);
    Vec3 to = goal - pos;
    float dist = std::max(flatLength(to), 0.5f);
    float sinAlpha = dot(to, right) / dist;
    float wheelbase = std::max(v.frontAxle - v.rearAxle, 1.0f);
    float steerRad = std::atan(2 * wheelbase * sinAlpha / dist);
    if (dot(to, fwd) < 0) steerRad = sinAlpha >= 0 ? 90 * kDeg : -90 * kDeg;  // behind: full lock
    v.setSteer(v.maxSteerAngle > 0 ? steerRad / (v.maxSteerAngle * kDeg) : 0);

    // Speed: cruise, slower before a bend, and a braking curve to the end.
    float bend = 0;
    Vec3 here = directionAt(along_);
    for (float ahead = 0; ahead <= 25; ahead += 5) {
        Vec3 there = directionAt(along_ + ahead);
        bend = std::max(bend, std::acos(std::clamp(dot(here, there), -1.0f, 1.0f)));
    }
    float cruise = std::max(path.cruiseKmh, 1.0f) / 3.6f;
    float slow = std::clamp(path.bendKmh, 1.0f, path.cruiseKmh) / 3.6f;
    float target = cruise - (cruise - slow) * std::min(1.0f, bend / (90 * kDeg));
    target = std::min(target, std::sqrt(2 * kDecel * std::max(0.0f, remaining_ - kStopMargin)));
    for (size_t i = 0; i + 1 < path.slowPoints.size(); i += 2) {
        float at = path.slowPoints[i], slowKmh = std::max(path.slowPoints[i + 1], 1.0f) / 3.6f;
        if (along_ > at + kSlowPast) continue;
        float ahead = std::max(0.0f, at - kSlowLead - along_);
        target = std::min(target, std::sqrt(slowKmh * slowKmh + 2 * kDecel * ahead));
    }
    // The road rules: what stands in the lane ahead, red lights, junctions held by others.
    float free = Traffic::kNone;
    if (Traffic* traffic = Traffic::find(engine_)) {
        Footprint me;
        Traffic::vehicleFootprint(v, me);
        float look = std::clamp(speed * speed / (2 * kTrafficDecel) + 14, 14.0f, 60.0f);
        std::vector<Vec3> ahead;
        for (float d = 0; d <= look; d += kTrafficSpacing) {
            float s = along_ + me.halfLength + d;
            ahead.push_back(s <= total ? pointAt(s)
                                       : pointAt(total) + directionAt(total) * (s - total));
        }
        free = traffic->freeAhead(v, ahead, kTrafficSpacing, std::max(speed, 0.0f));
        target =
            std::min(target, std::sqrt(2 * kTrafficDecel * std::max(0.0f, free - kTrafficGap)));
    }
    if (free < kTrafficGap + 0.5f) {
        // Waiting in the lane: hold still until the way is clear.
        v.setThrottle(0);
        v.setBrake(1);
        return;
    }
    target =
        std::max(target, remaining_ > 2 ? 1.0f : 0.0f);  // creep up to the end, never stall short

    float err = target - speed;
    if (err >= 0) {
        v.setBrake(0);
        v.setThrottle(std::clamp(err / 2.5f, 0.0f, 1.0f));
    } else {
        v.setThrottle(0);
        v.setBrake(err < -0.4f ? std::clamp(-err / 4, 0.05f, 1.0f) : 0);
    }
}

}  // namespace wf
