// PhysicsWorld: colliders and bodies joining and leaving the world, their shapes and masses.

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world_impl.h"

namespace wf {

namespace physics_detail {

// Turns colliders and rigid bodies into Bullet objects and takes them out again. A collider's
// fields and scale become a ShapeKey, the key becomes a shape, and place either adds the collider
// to the solids of the nearest body above it or gives it a collision object of its own. Adding or
// dropping a body moves the colliders below it between those states. A body that stays in the
// world gets its compound shape and mass rebuilt when its solids change.
ShapeKey keyOf(const Collider& c, const Vec3* scale) {
    ShapeKey k;
    k.kind = c.shape();
    k.center = c.center;
    // A caller that knows the scale is unchanged passes it in, which saves working it out again.
    k.scale = scale ? *scale : absv(c.object().lossyScale());
    k.trigger = c.isTrigger;
    // Each shape has one collider class (a capsule may also be a character): no cast chain.
    switch (k.kind) {
        case Collider::Shape::Box:
            k.dims = static_cast<const BoxCollider&>(c).size;
            break;
        case Collider::Shape::Sphere:
            k.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
            break;
        case Collider::Shape::Capsule:
            // A character reports the capsule shape too, so the class has to be tested here. Its
            // key is never a trigger, whatever isTrigger says.
            if (auto* cc = dynamic_cast<const CharacterController*>(&c)) {
                k.dims = {cc->radius, cc->height, 0};
                k.trigger = false;
            } else if (auto* p = dynamic_cast<const CapsuleCollider*>(&c)) {
                k.dims = {p->radius, p->height, 0};
            }
            break;
    }
    return k;
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k) {
    Vec3 s = k.scale;
    switch (k.kind) {
        case Collider::Shape::Box: {
            Vec3 h = absv(k.dims * s) * 0.5f;
            h = {std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)};
            auto box = std::make_unique<btBoxShape>(bt(h));
            // The margin is at most half of the smallest half extent, so it cannot use up a thin
            // box: a smallest half extent of 0.05 gives 0.025, one of 0.5 keeps 0.04.
            box->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
            return box;
        }
        case Collider::Shape::Sphere:
            // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale
            // (1, 3, 2) gives 1.5.
            return std::make_unique<btSphereShape>(
                std::max(kMinExtent, std::abs(k.dims.x) * std::max({s.x, s.y, s.z})));
        case Collider::Shape::Capsule: {
            float r = std::max(kMinExtent, std::abs(k.dims.x) * std::max(s.x, s.z));
            float h = std::abs(k.dims.y) * s.y;
            // Bullet's capsule height is the distance between the cap centers, so both caps are
            // taken off: radius 0.5 and height 2 leave 1. A height below the diameter gives 0,
            // which is a sphere.
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        }
    }
    return nullptr;
}

void colliderPose(const Collider& c, Vec3& pos, Quat& rot) {
    const SceneObject& o = c.object();
    rot = o.rotation();
    // The center is scaled, then rotated, then added: center (0, 1, 0) on an unrotated object at
    // (5, 0, 0) with scale 2 gives (5, 2, 0).
    pos = o.position() + rot * (c.center * o.lossyScale());
}

}  // namespace physics_detail

BodyRec* PhysicsWorld::Impl::bodyFor(const SceneObject& o) {
    for (const SceneObject* a = &o; a; a = a->parent())
        if (auto* rb = a->get<Rigidbody>())
            if (BodyRec* b = Access::rec(*rb)) return b;
    return nullptr;
}

// Expects a record with no owner, carrier or collision object. A solid under a body joins its
// compound, a trigger under a body gets a kinematic object that rides along, and the rest become
// static objects. With rebuild false, the caller has to call rebuildBody itself.
void PhysicsWorld::Impl::place(ColliderRec& r, bool rebuild) {
    Collider& c = *r.c;
    r.key = keyOf(c);
    BodyRec* body = bodyFor(c.object());
    r.obj.trigger = r.key.trigger;
    if (body && !r.key.trigger) {
        r.owner = body;
        // The shape is left to rebuildBody. The position in solids is also the compound child
        // index that partOf looks up.
        body->solids.push_back(&r);
        if (rebuild) rebuildBody(*body);
        return;
    }
    r.shape = makeShape(r.key);
    r.co = std::make_unique<btCollisionObject>();
    r.co->setCollisionShape(r.shape.get());
    r.co->setUserPointer(&r.obj);
    colliderPose(c, r.pos, r.rot);
    r.co->setWorldTransform(transformOf(r.pos, r.rot));
    int flags = r.key.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    int group = r.key.trigger ? kStaticTrigger : kStatic;
    if (body) {
        r.carrier = body;
        body->riders.push_back(&r);
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        r.co->setActivationState(DISABLE_DEACTIVATION);
        // Keeps the trigger from pairing with the very body that carries it.
        r.co->setIgnoreCollisionCheck(body->body.get(), true);
        group = kMovingTrigger;
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Asleep: the step leaves its box alone (syncCollider updates it when it moves);
        // it still meets every body, which are all kept awake.
        r.co->setActivationState(ISLAND_SLEEPING);
    }
    r.co->setCollisionFlags(flags);
    world.addCollisionObject(r.co.get(), group, maskOf(group));
}

// Undoes each outcome of place and leaves the record ready to be placed again. The shape is freed
// last, because the collision object points at it.
void PhysicsWorld::Impl::unplace(ColliderRec& r) {
    if (r.owner) {
        BodyRec* b = r.owner;
        r.owner = nullptr;
        std::erase(b->solids, &r);
        rebuildBody(*b);  // before the shape goes: the compound points at it
    }
    if (r.co) {
        world.removeCollisionObject(r.co.get());
        r.co.reset();
    }
    if (r.carrier) {
        std::erase(r.carrier->riders, &r);
        r.carrier = nullptr;
    }
    r.shape.reset();
}

void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
    // The body stays out of the world while its shape and mass change. b.inWorld is left as it
    // was, so the last line knows whether to put it back.
    if (b.inWorld) world.removeRigidBody(b.body.get());
    Vec3 bodyPos = b.rb->object().position();
    Quat inv = b.rb->object().rotation().conjugate();
    std::unique_ptr<btCollisionShape> shape;
    if (b.solids.empty()) {
        shape = std::make_unique<btEmptyShape>();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
        for (ColliderRec* s : b.solids) {
            s->key = keyOf(*s->c);
            s->shape = makeShape(s->key);
            Vec3 p;
            Quat q;
            colliderPose(*s->c, p, q);
            // Child poses are relative to the body: a collider at (2, 1, 0) on an unrotated body
            // at (2, 0, 0) gets (0, 1, 0). The object's origin is therefore the center of mass.
            compound->addChildShape(transformOf(inv * (p - bodyPos), inv * q), s->shape.get());
        }
        shape = std::move(compound);
    }
    // The body has to point at the new shape before the next line frees the old one.
    b.body->setCollisionShape(shape.get());
    b.shape = std::move(shape);
    configureMass(b);
    if (b.inWorld) addToWorld(b);
}

void PhysicsWorld::Impl::configureMass(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    b.kinematic = rb.isKinematic;
    // Bullet treats zero mass as immovable, hence the floor. The step compares against the same
    // floor, so a mass of 0 does not look like a change every time.
    b.mass = std::max(rb.mass, 1e-3f);
    b.gravity = rb.useGravity;
    btVector3 inertia(0, 0, 0);
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
        b.body->setMassProps(0, inertia);
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        if (b.solids.empty())
            inertia = btVector3(1, 1, 1) * (b.mass / 6);
        else
            b.shape->calculateLocalInertia(b.mass, inertia);
        b.body->setMassProps(b.mass, inertia);
    }
    b.body->setCollisionFlags(flags);
    b.body->updateInertiaTensor();
    // Comes after setMassProps, because Bullet turns the acceleration into a force with the
    // current mass.
    b.body->setGravity(b.gravity && !b.kinematic ? bt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::addToWorld(BodyRec& b) {
    // The group is fixed when a body is added, so configureMass has to set b.kinematic first, and
    // a later change means removing the body and adding it again.
    int group = b.kinematic ? kKinematic : kDynamic;
    world.addRigidBody(b.body.get(), group, maskOf(group));
    // addRigidBody resets gravity unless told not to; ours is per body.
    b.body->setGravity(b.gravity && !b.kinematic ? bt(gravity) : btVector3(0, 0, 0));
    b.inWorld = true;
}

void PhysicsWorld::Impl::dropBody(BodyRec& b, bool deliverExits) {
    // Loops over a copy, so a listener may remove itself while it is being called.
    for (StepListener* l : std::vector<StepListener*>(listeners)) l->bodyLeaving(*b.rb);
    Access::rec(*b.rb) = nullptr;  // from here on it is gone, also for handlers below
    if (deliverExits) {
        auto mine = [&](const ObjRec* o) {
            if (o == &b.obj) return true;
            for (ColliderRec* r : b.riders)
                if (o == &r->obj) return true;
            return false;
        };
        // Triggers riding on the body leave their pairs with it. They are placed again below, so
        // one that still overlaps something enters anew after the next step.
        endPairs([&](const Pair& p) { return mine(p.a) ? 1 : mine(p.b) ? 2 : 0; });
    }
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    // The velocities are kept on the component, where addBody picks them up if the body joins
    // again.
    Access::velocity(*b.rb) = wfv(b.body->getLinearVelocity());
    Access::angular(*b.rb) = wfv(b.body->getAngularVelocity());
    // Its colliders stay in the world: as statics, or as parts of a body further up.
    std::vector<ColliderRec*> parts = b.solids;
    std::vector<ColliderRec*> riders = b.riders;
    for (ColliderRec* s : parts) {
        s->owner = nullptr;
        s->shape.reset();
    }
    b.solids.clear();
    b.body->setCollisionShape(nullptr);
    b.shape.reset();
    for (ColliderRec* r : riders) unplace(*r);
    retire(bodies, deadBodies, b);
    // bodyFor no longer finds this body, as its record pointer was cleared above, so place settles
    // on the next body up or on none.
    for (ColliderRec* s : parts) place(*s);
    for (ColliderRec* r : riders) place(*r);
}

namespace physics_detail {

void addCollider(Collider& c) {
    auto& w = PhysicsWorld::of(c.engine()).impl();
    if (Access::rec(c)) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->c = &c;
    // Ids only grow, and overlapping puts the smaller one first, so two objects have one key.
    rec->obj.id = w.nextId++;
    rec->obj.collider = &c;
    rec->obj.crec = rec.get();
    Access::rec(c) = rec.get();
    ColliderRec& r = *rec;
    w.colliders.push_back(std::move(rec));
    w.place(r);
}

void removeCollider(Collider& c) {
    ColliderRec* r = Access::rec(c);
    if (!r) return;
    auto& w = PhysicsWorld::of(c.engine()).impl();
    ObjRec* self = &r->obj;
    BodyRec* owner = r->owner;
    Access::rec(c) = nullptr;  // gone, also for the handlers that hear the exits
    w.endPairs([&](const PhysicsWorld::Impl::Pair& p) {
        // A solid on a body appears in pairs under the body's record, so the collider is compared
        // as well. Pairs the body holds through its other colliders go on.
        if (p.a == self || (owner && p.a == &owner->obj && p.ca == &c)) return 1;
        if (p.b == self || (owner && p.b == &owner->obj && p.cb == &c)) return 2;
        return 0;
    });
    w.unplace(*r);
    w.retire(w.colliders, w.deadColliders, *r);
}

void addBody(Rigidbody& rb) {
    auto& w = PhysicsWorld::of(rb.engine()).impl();
    if (Access::rec(rb)) return;
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.rb = &rb;
    b.obj.id = w.nextId++;
    b.obj.body = &b;
    SceneObject& o = rb.object();
    b.lastPos = o.position();
    b.lastRot = o.rotation();
    b.shape = std::make_unique<btEmptyShape>();
    // Mass 1 and the empty shape are only for construction; rebuildBody sets the real ones below.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.shape.get());
    info.m_friction = 0.6f;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.obj);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setActivationState(DISABLE_DEACTIVATION);  // trigger pairs need every body awake
    b.body->setWorldTransform(transformOf(b.lastPos, b.lastRot));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.body->setLinearVelocity(bt(Access::velocity(rb)));
    b.body->setAngularVelocity(bt(Access::angular(rb)));
    // Has to come before the search below, since bodyFor finds only bodies that have a record.
    Access::rec(rb) = &b;
    w.bodies.push_back(std::move(rec));

    // Colliders already in the world below this object that now belong to it.
    std::vector<ColliderRec*> moving;
    for (auto& c : w.colliders)
        if (PhysicsWorld::Impl::bodyFor(c->c->object()) == &b && c->owner != &b && c->carrier != &b)
            moving.push_back(c.get());
    for (ColliderRec* c : moving) {
        w.unplace(*c);
        // Passing false leaves this body to the single rebuild after the loop, instead of one for
        // each collider.
        w.place(*c, false);
    }
    w.rebuildBody(b);
    w.addToWorld(b);
}

void removeBody(Rigidbody& rb) {
    BodyRec* b = Access::rec(rb);
    if (!b) return;
    PhysicsWorld::of(rb.engine()).impl().dropBody(*b, true);
}

}  // namespace physics_detail

}  // namespace wf
