// PhysicsWorld: character capsules joining and leaving, and their swept moves.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/physics/physics_world_impl.h"

namespace wf {

// Keeps a kinematic capsule in the Bullet world for each character and moves it by sweeps instead
// of forces. addCharacter builds the capsule, characterMove slides it along what it hits and
// writes the result to both the object and the capsule, and removeCharacter ends the trigger pairs
// before dropCharacter takes the capsule out. The capsule stays upright: its object's rotation is
// used for the center offset only.
void PhysicsWorld::Impl::dropCharacter(CharacterRec& r) {
    world.removeCollisionObject(r.co.get());
    Access::rec(*r.cc) = nullptr;  // already so when it leaves through removeCharacter
    retire(characters, deadCharacters, r);
}

namespace physics_detail {

void addCharacter(CharacterController& cc) {
    auto& w = PhysicsWorld::of(cc.engine()).impl();
    if (Access::rec(cc)) return;
    auto rec = std::make_unique<CharacterRec>();
    CharacterRec& r = *rec;
    r.cc = &cc;
    r.obj.id = w.nextId++;
    r.obj.collider = &cc;
    r.radius = std::max(kMinExtent, cc.radius);
    r.height = cc.height;
    r.shape = std::make_unique<btCapsuleShape>(r.radius, std::max(0.0f, r.height - 2 * r.radius));
    r.co = std::make_unique<btCollisionObject>();
    r.co->setCollisionShape(r.shape.get());
    r.co->setUserPointer(&r.obj);
    r.co->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    r.co->setActivationState(DISABLE_DEACTIVATION);
    Vec3 p;
    Quat q;
    colliderPose(cc, p, q);
    r.co->setWorldTransform(transformOf(p, Quat{}));
    w.world.addCollisionObject(r.co.get(), kCharacter, maskOf(kCharacter));
    Access::rec(cc) = &r;
    w.characters.push_back(std::move(rec));
}

void removeCharacter(CharacterController& cc) {
    CharacterRec* r = Access::rec(cc);
    if (!r) return;
    auto& w = PhysicsWorld::of(cc.engine()).impl();
    ObjRec* self = &r->obj;
    // Cleared before the exits go out, so handlers already see the character as gone and a
    // repeated removal returns early.
    Access::rec(cc) = nullptr;
    w.endPairs([&](const PhysicsWorld::Impl::Pair& p) {
        return p.a == self ? 1 : p.b == self ? 2 : 0;
    });
    w.dropCharacter(*r);
}

namespace {
// The capsule's sweep: solids only, never itself, and never a surface it is already leaving
// (so a capsule that starts touching something can still move away from it).
struct CapsuleSweep : btCollisionWorld::ClosestConvexResultCallback {
    CapsuleSweep(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self_(self), motion_(to - from) {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = kSolids;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return co != self_ && !isTrigger(co) && ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // A normal pointing along the motion belongs to a surface being left. Returning 1 without
        // recording the hit lets the sweep go on looking over its full length.
        if (n.dot(motion_) >= 0) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const btCollisionObject* self_;
    btVector3 motion_;
};
}  // namespace

// Returns how far the capsule really moved, which can be less than delta or turned aside. Without
// a record there is nothing to sweep, so the object moves by all of delta and is not grounded.
Vec3 characterMove(CharacterController& cc, Vec3 delta, bool& grounded) {
    SceneObject& o = cc.object();
    CharacterRec* r = Access::rec(cc);
    if (!r) {
        o.setPosition(o.position() + delta);
        grounded = false;
        return delta;
    }
    auto& w = PhysicsWorld::of(cc.engine()).impl();
    // A changed radius or height takes effect at the next move, when the capsule is rebuilt.
    if (std::max(kMinExtent, cc.radius) != r->radius || cc.height != r->height) {
        r->radius = std::max(kMinExtent, cc.radius);
        r->height = cc.height;
        r->shape =
            std::make_unique<btCapsuleShape>(r->radius, std::max(0.0f, r->height - 2 * r->radius));
        r->co->setCollisionShape(r->shape.get());
    }
    // Ground is a surface whose normal is within slopeLimit degrees of straight up: at 45 degrees
    // n.y must be at least about 0.707.
    float cosSlope = std::cos(cc.slopeLimit * std::numbers::pi_v<float> / 180.0f);
    float skin = std::max(0.0f, cc.skinWidth);
    Vec3 start;
    Quat q;
    colliderPose(cc, start, q);
    // Leads from the capsule's center back to the object's origin. It holds for the whole move
    // because nothing rotates.
    Vec3 offset = o.position() - start;
    Vec3 pos = start;
    Vec3 rest = delta;
    bool ground = false;
    auto sweep = [&](Vec3 from, Vec3 to, Vec3& normal) -> float {
        CapsuleSweep cb(r->co.get(), bt(from), bt(to));
        w.world.convexSweepTest(r->shape.get(), transformOf(from, Quat{}), transformOf(to, Quat{}),
                                cb);
        // 1 means the way is clear, and normal is then left unset.
        if (!cb.hasHit()) return 1;
        normal = wfv(cb.m_hitNormalWorld.normalized());
        return float(cb.m_closestHitFraction);
    };
    // Each round goes up to one obstacle and turns the remaining motion along it. Motion left
    // after four rounds is dropped, which bounds the work in a tight corner.
    for (int i = 0; i < 4; ++i) {
        float len = rest.length();
        if (len < 1e-6f) break;
        Vec3 n;
        float f = sweep(pos, pos + rest, n);
        if (f >= 1) {
            pos += rest;
            break;
        }
        // Stops skin short of the contact: length 2, fraction 0.5 and skin 0.1 give 0.9. Nearer
        // than skin gives 0, never a step back.
        float travel = std::max(0.0f, f * len - skin);
        pos += rest * (travel / len);
        if (n.y >= cosSlope) ground = true;
        Vec3 left = rest * (1 - travel / len);
        // Takes out the part that goes into the surface: (1, -1, 0) left over on a floor with
        // normal (0, 1, 0) becomes (1, 0, 0).
        rest = left - n * dot(left, n);
    }
    // Standing still on the ground still counts as grounded: probe just below the feet.
    if (!ground) {
        Vec3 n;
        // The capsule rests about skin above the floor, so the probe has to reach past that gap:
        // skin 0.1 probes 0.21.
        float probe = skin * 2 + 0.01f;
        if (sweep(pos, pos + Vec3{0, -probe, 0}, n) < 1 && n.y >= cosSlope) ground = true;
    }
    grounded = ground;
    o.setPosition(pos + offset);
    r->co->setWorldTransform(transformOf(pos, Quat{}));
    // The box is updated at once, so queries made before the next step find the capsule in its new
    // place.
    w.world.updateSingleAabb(r->co.get());
    return pos - start;
}

}  // namespace physics_detail

}  // namespace wf
