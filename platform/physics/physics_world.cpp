// PhysicsWorld over Bullet: the module, the step, and access for the platform's Bullet users.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world_impl.h"

namespace wf {

// Runs the physics step and holds the module's public calls. step brings colliders, characters and
// bodies up to date with the scene, lets listeners act, advances Bullet, copies the poses of
// dynamic bodies back and delivers trigger events last. Changed fields and transforms are found by
// comparing them with the records, so nobody has to announce them. The public methods forward to
// Impl, and the module is created on first use by of.
PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);  // statics update their boxes only when they move
}

PhysicsWorld::Impl::~Impl() {
    // Normally empty by now (the engine clears its scene first); leave no dangling handles.
    while (!characters.empty()) dropCharacter(*characters.back());
    while (!bodies.empty()) dropBody(*bodies.back(), false);
    // Colliders go last, because dropping a body places its colliders in the world again.
    while (!colliders.empty()) {
        ColliderRec& r = *colliders.back();
        Access::rec(*r.c) = nullptr;
        unplace(r);
        colliders.pop_back();
    }
}

void PhysicsWorld::Impl::syncCollider(ColliderRec& r) {
    // Most colliders are fixed scenery: their pose is worked out again only when moved.
    std::uint64_t stamp = r.c->object().transformStamp();
    bool moved = stamp != r.stamp;
    // With an unchanged stamp the scale from the last key is reused, and only the collider's own
    // fields can make the key differ.
    ShapeKey k = keyOf(*r.c, moved ? nullptr : &r.key.scale);
    r.stamp = stamp;
    if (!(k == r.key)) {
        // A new size, scale, center or trigger state needs another shape or role, so the collider
        // leaves and joins afresh.
        unplace(r);
        place(r);
        return;
    }
    // A solid on a body has no collision object of its own; it is carried by the body's compound.
    if (!r.co || !moved) return;
    Vec3 p;
    Quat q;
    colliderPose(*r.c, p, q);
    if (p == r.pos && q == r.rot) return;
    r.pos = p;
    r.rot = q;
    r.co->setWorldTransform(transformOf(p, q));
    world.updateSingleAabb(r.co.get());
}

void PhysicsWorld::Impl::step(double dt) {
    for (size_t i = 0; i < colliders.size(); ++i) syncCollider(*colliders[i]);
    for (auto& c : characters) {
        Vec3 p;
        Quat q;
        colliderPose(*c->cc, p, q);
        c->co->setWorldTransform(transformOf(p, Quat{}));
    }
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        Rigidbody& rb = *b.rb;
        if (rb.isKinematic != b.kinematic || std::max(rb.mass, 1e-3f) != b.mass ||
            rb.useGravity != b.gravity) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
            configureMass(b);
            addToWorld(b);
        }
        SceneObject& o = rb.object();
        if (b.kinematic) {
            // A requested target is applied to the object once and then cleared.
            if (auto& mp = Access::movePos(rb)) o.setPosition(*mp);
            if (auto& mr = Access::moveRot(rb)) o.setRotation(*mr);
            Access::movePos(rb).reset();
            Access::moveRot(rb).reset();
            b.body->setWorldTransform(transformOf(o.position(), o.rotation()));
        } else {
            Vec3 p = o.position();
            Quat q = o.rotation();
            // The pose differs from the one last recorded, so something else moved the object: the
            // body jumps there and keeps its velocity.
            if (!(p == b.lastPos) || !(q == b.lastRot)) {
                btTransform t = transformOf(p, q);
                b.body->setWorldTransform(t);
                b.body->setInterpolationWorldTransform(t);
                b.lastPos = p;
                b.lastRot = q;
            }
            Vec3& f = Access::force(rb);
            if (!(f == Vec3{})) b.body->applyCentralForce(bt(f));
            // Force lasts for one step and has to be applied again for the next.
            f = {};
        }
    }
    for (StepListener* l : std::vector<StepListener*>(listeners)) l->beforeStep(dt);

    // With 0 substeps Bullet advances once by exactly dt, without splitting or interpolating.
    world.stepSimulation(btScalar(dt), 0);

    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (b.kinematic) continue;
        Rigidbody& rb = *b.rb;
        // The factor stays between 0 and 1 however large the drag, so drag slows a body but cannot
        // reverse it: drag 2 at dt 0.02 gives 1 / 1.04, about 0.96.
        btScalar k = btScalar(1.0 / (1.0 + std::max(0.0f, rb.drag) * dt));
        btScalar ka = btScalar(1.0 / (1.0 + std::max(0.0f, rb.angularDrag) * dt));
        b.body->setLinearVelocity(b.body->getLinearVelocity() * k);
        b.body->setAngularVelocity(b.body->getAngularVelocity() * ka);
        const btTransform& t = b.body->getWorldTransform();
        SceneObject& o = rb.object();
        o.setPosition(wfv(t.getOrigin()));
        o.setRotation(wfq(t.getRotation()));
        // Read back from the object instead of from t, so rounding on the way through its
        // transform does not look like a move at the next step.
        b.lastPos = o.position();
        b.lastRot = o.rotation();
    }
    for (StepListener* l : std::vector<StepListener*>(listeners)) l->afterStep(dt);
    // Runs after the loops over bodies and colliders, since handlers may add or remove either, and
    // they see the new poses.
    deliverTriggers();
}

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    if (auto* w = engine.module<PhysicsWorld>()) return *w;
    return engine.addModule(std::make_unique<PhysicsWorld>(engine));
}

PhysicsWorld* PhysicsWorld::find(Engine& engine) {
    // Gives null when there is no physics world yet, where of would create one.
    return engine.module<PhysicsWorld>();
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::setGravity(Vec3 g) {
    // Kept for bodies added or reconfigured later. Present ones are set one by one, because they
    // are flagged to ignore the world's gravity.
    impl_->gravity = g;
    impl_->world.setGravity(bt(g));
    for (auto& b : impl_->bodies)
        b->body->setGravity(b->gravity && !b->kinematic ? bt(g) : btVector3(0, 0, 0));
}

void PhysicsWorld::fixedStep(double dt) {
    impl_->step(dt);
}

int PhysicsWorld::colliderCount() const {
    // Characters have a list of their own but are colliders too, so both lists count.
    return int(impl_->colliders.size() + impl_->characters.size());
}
int PhysicsWorld::bodyCount() const {
    return int(impl_->bodies.size());
}
int PhysicsWorld::pairCount() const {
    return int(impl_->pairs.size());
}

// --- internal access ---

namespace physics_detail {

btDiscreteDynamicsWorld& bulletWorld(PhysicsWorld& w) {
    return w.impl().world;
}
btRigidBody* bulletBody(Rigidbody& b) {
    BodyRec* r = Access::rec(b);
    return r ? r->body.get() : nullptr;
}
void addListener(PhysicsWorld& w, StepListener& l) {
    // Only the pointer is stored, so a listener must be removed before it is destroyed. One added
    // twice is called twice, and a single removeListener erases both entries.
    w.impl().listeners.push_back(&l);
}
void removeListener(PhysicsWorld& w, StepListener& l) {
    std::erase(w.impl().listeners, &l);
}

}  // namespace physics_detail

}  // namespace wf
