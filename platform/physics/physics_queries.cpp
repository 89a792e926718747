// PhysicsWorld: rays against the solids.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world_impl.h"

namespace wf {

// Finds the nearest solid along a line segment. raycast turns a direction and a distance into two
// end points and calls solidRay, which gathers candidates from the broadphase with triggers left
// out, tests boxes with rayBox and other shapes with Bullet's own ray test, and keeps the smallest
// fraction. raycast then maps the object and compound child back to a collider through partOf.
std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction,
                                                float maxDistance) const {
    float len = direction.length();
    // A zero direction or a distance of zero or less is a miss. The test also keeps the division
    // by len below from dividing by zero.
    if (len == 0 || maxDistance <= 0) return std::nullopt;
    RayResult r;
    // The direction may have any length: (0, 0, 2) with maxDistance 10 ends 10 units away.
    if (!solidRay(*const_cast<PhysicsWorld*>(this), origin,
                  origin + direction * (maxDistance / len), nullptr, r))
        return std::nullopt;
    auto* o = static_cast<ObjRec*>(r.object->getUserPointer());
    RaycastHit hit;
    // An object without a user pointer still counts as a hit, but with a null collider.
    hit.collider = o ? Impl::partOf(*o, r.child) : nullptr;
    hit.point = r.point;
    hit.normal = r.normal;
    hit.distance = r.fraction * maxDistance;
    return hit;
}

namespace {

struct RayGather : btBroadphaseRayCallback {
    RayGather(const btVector3& from, const btVector3& to) {
        // from and to have to differ, because a zero vector cannot be normalized.
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A large finite number takes the place of 1 / 0 when the ray is parallel to an axis
            // plane.
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if ((proxy->m_collisionFilterGroup & kSolids) && !isTrigger(co)) found.push_back(co);
        // Goes on after each find, because the broadphase does not report objects in order of
        // distance.
        return true;
    }
    std::vector<const btCollisionObject*> found;
};

struct ChildRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound, Bullet passes the child's index in m_triangleIndex. A single convex
        // shape has no shape info and gives -1.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Slab test in the box's own space; a ray starting inside the box does not hit it.
bool rayBox(const btBoxShape& box, const btTransform& t, const btVector3& from, const btVector3& to,
            float& fraction, btVector3& normal) {
    btTransform inv = t.inverse();
    btVector3 a = inv * from, d = inv * to - a;
    btVector3 h = box.getHalfExtentsWithMargin();
    float enter = -1e30f, exit = 1e30f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces misses if it starts outside them; otherwise they
        // set no limit.
        if (std::abs(d[i]) < 1e-12f) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
        // The ray is inside the box from the latest entry to the earliest exit, and the axis of
        // the latest entry names the face hit. With half extent 1, going from x = -3 to x = 1
        // gives t1 = 0.5 and t2 = 1.
        float t1 = float((-h[i] - a[i]) / d[i]), t2 = float((h[i] - a[i]) / d[i]);
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        exit = std::min(exit, t2);
    }
    if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
    btVector3 n(0, 0, 0);
    // The normal faces back against the ray: moving toward +x hits the -x face.
    n[axis] = d[axis] > 0 ? -1 : 1;
    normal = t.getBasis() * n;
    fraction = enter;
    return true;
}

}  // namespace

namespace physics_detail {

bool isTrigger(const btCollisionObject* co) {
    return co && (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

bool solidRay(PhysicsWorld& pw, Vec3 fromV, Vec3 toV, const btCollisionObject* ignore,
              RayResult& out) {
    auto& world = pw.impl().world;
    btVector3 from = bt(fromV), to = bt(toV);
    RayGather gather(from, to);
    world.getBroadphase()->rayTest(from, to, gather);
    bool hit = false;
    out.fraction = 1;
    for (const btCollisionObject* co : gather.found) {
        if (co == ignore) continue;
        const btCollisionShape* shape = co->getCollisionShape();
        float f = 1;
        btVector3 n;
        int child = -1;
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (!rayBox(*static_cast<const btBoxShape*>(shape), co->getWorldTransform(), from, to,
                        f, n))
                continue;
        } else {
            ChildRay cb(from, to);
            cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to),
                                            const_cast<btCollisionObject*>(co), shape,
                                            co->getWorldTransform(), cb);
            if (!cb.hasHit()) continue;
            f = float(cb.m_closestHitFraction);
            n = cb.m_hitNormalWorld;
            child = cb.child;
        }
        // The second test admits a first hit at fraction 1 exactly, which the comparison alone
        // would refuse. On a tie the earlier object stays.
        if (f < out.fraction || !hit) {
            hit = true;
            out.fraction = f;
            out.object = co;
            out.child = child;
            out.normal = wfv(n.normalized());
        }
    }
    // On a miss only out.fraction has been written, so callers must check the result before using
    // the rest.
    if (hit) out.point = fromV + (toV - fromV) * out.fraction;
    return hit;
}

}  // namespace physics_detail

}  // namespace wf
