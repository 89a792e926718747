// Quaternion helpers for scene transforms.
#include "platform/core/math.h"

#include <algorithm>
#include <numbers>

namespace wf {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    float len = axis.length();
    if (len == 0) return {};
    float half = degrees * kDegToRad * 0.5f;
    // Dividing by the length here makes the axis unit length. Axis {0, 2, 0} at 90 degrees: sin 45
    // / 2 = 0.354, times 2 gives y = 0.707.
    float s = std::sin(half) / len;
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

Quat Quat::euler(Vec3 d) {
    return axisAngle({0, 1, 0}, d.y) * axisAngle({1, 0, 0}, d.x) * axisAngle({0, 0, 1}, d.z);
}

Vec3 Quat::toEuler() const {
    // Inverse of Y * X * Z.
    float sinX = 2 * (w * x - y * z);
    // Rounding can push this just past 1, where asin would return NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey, ez;
    if (std::abs(sinX) < 0.9999f) {
        ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
        ez = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
    } else {
        // Near 90 degrees of pitch, yaw and roll turn about the same axis, so yaw takes both:
        // pitch 90, yaw 30, roll 10 comes back as yaw 20, roll 0.
        ey = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
        ez = 0;
    }
    return {ex / kDegToRad, ey / kDegToRad, ez / kDegToRad};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    // Short form of q * v * conjugate(q), valid only for a unit quaternion.
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n == 0) return {};
    return {w / n, x / n, y / n, z / n};
}

bool nearlyEqual(Quat a, Quat b, float eps) {
    float d = std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    return d > 1 - eps;
}

bool nearlyEqual(Vec3 a, Vec3 b, float eps) {
    return (a - b).length() <= eps;
}

}  // namespace wf
