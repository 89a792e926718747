// Vectors and rotations between our maths and Bullet's, for the platform's Bullet users.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "platform/core/math.h"

namespace wf::physics_detail {

inline btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 wfv(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline Quat wfq(const btQuaternion& q) {
    return Quat{float(q.w()), float(q.x()), float(q.y()), float(q.z())}.normalized();
}

}  // namespace wf::physics_detail
