// PhysicsWorld over Bullet: colliders, bodies and characters in one world, the step, trigger pairs.
#include "platform/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigidbody.h"

namespace wf {
namespace physics_detail {

// Collision groups. Triggers never pair with statics or with each other unless one of them
// moves, which keeps 300 static boxes and 60 volumes out of each other's way in the broadphase.
enum : int {
    kDynamic = 1,
    kStatic = 2,
    kKinematic = 4,
    kStaticTrigger = 16,
    kCharacter = 32,
    kMovingTrigger = 64,
    kQuery = 128,
};
constexpr int kSolids = kStatic | kDynamic | kKinematic | kCharacter;

int maskOf(int group) {
    switch (group) {
        case kStatic:
            return kDynamic | kMovingTrigger | kQuery;
        case kDynamic:
            return kStatic | kDynamic | kKinematic | kStaticTrigger | kCharacter | kMovingTrigger |
                   kQuery;
        case kKinematic:
            return kDynamic | kCharacter | kStaticTrigger | kMovingTrigger | kQuery;
        case kStaticTrigger:
            return kDynamic | kKinematic | kCharacter | kMovingTrigger;
        case kMovingTrigger:
            return kStatic | kDynamic | kKinematic | kCharacter | kStaticTrigger | kMovingTrigger;
        case kCharacter:
            return kDynamic | kKinematic | kStaticTrigger | kMovingTrigger | kQuery;
    }
    return 0;
}

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 wfv(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
Quat wfq(const btQuaternion& q) {
    return Quat{float(q.w()), float(q.x()), float(q.y()), float(q.z())}.normalized();
}
Vec3 absv(Vec3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

struct ColliderRec;
struct BodyRec;
struct CharacterRec;

// What a btCollisionObject's user pointer names: one participant of trigger pairs.
struct ObjRec {
    std::uint64_t id = 0;
    Collider* collider = nullptr;  // a standalone collider or a character; null for a body
    BodyRec* body = nullptr;
    ColliderRec* crec = nullptr;
    bool trigger = false;
};

// What a shape was built from; a difference means it must be rebuilt.
struct ShapeKey {
    Collider::Shape kind{};
    Vec3 dims;
    Vec3 center;
    Vec3 scale;
    bool trigger = false;
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderRec {
    Collider* c = nullptr;
    ObjRec obj;
    BodyRec* owner = nullptr;    // a solid part of this body's compound
    BodyRec* carrier = nullptr;  // a trigger riding on this body
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> co;  // when standalone
    ShapeKey key;
    Vec3 pos;
    Quat rot;
    std::uint64_t stamp = 0;  // the object's transformStamp when pos/rot were taken
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    ObjRec obj;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;  // compound, or empty without solids
    std::vector<ColliderRec*> solids;
    std::vector<ColliderRec*> riders;
    bool inWorld = false;
    bool kinematic = false;
    bool gravity = true;
    float mass = 1;
    Vec3 lastPos;  // what the body last wrote to its object; anything else is a teleport
    Quat lastRot;
};

struct CharacterRec {
    CharacterController* cc = nullptr;
    ObjRec obj;
    std::unique_ptr<btCapsuleShape> shape;
    std::unique_ptr<btCollisionObject> co;
    float radius = 0, height = 0;
};

struct Access {
    static ColliderRec*& rec(Collider& c) { return c.rec_; }
    static BodyRec*& rec(Rigidbody& b) { return b.rec_; }
    static CharacterRec*& rec(CharacterController& c) { return c.charRec_; }
    static Vec3& velocity(Rigidbody& b) { return b.velocity_; }
    static Vec3& angular(Rigidbody& b) { return b.angularVelocity_; }
    static Vec3& force(Rigidbody& b) { return b.force_; }
    static std::optional<Vec3>& movePos(Rigidbody& b) { return b.movePos_; }
    static std::optional<Quat>& moveRot(Rigidbody& b) { return b.moveRot_; }
};

// `scale`: the object's scale when it is known not to have changed (saves the walk up the tree).
ShapeKey keyOf(const Collider& c, const Vec3* scale = nullptr) {
    ShapeKey k;
    k.kind = c.shape();
    k.center = c.center;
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

constexpr float kMinExtent = 1e-3f;

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k) {
    Vec3 s = k.scale;
    switch (k.kind) {
        case Collider::Shape::Box: {
            Vec3 h = absv(k.dims * s) * 0.5f;
            h = {std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)};
            auto box = std::make_unique<btBoxShape>(bt(h));
            box->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
            return box;
        }
        case Collider::Shape::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(kMinExtent, std::abs(k.dims.x) * std::max({s.x, s.y, s.z})));
        case Collider::Shape::Capsule: {
            float r = std::max(kMinExtent, std::abs(k.dims.x) * std::max(s.x, s.z));
            float h = std::abs(k.dims.y) * s.y;
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        }
    }
    return nullptr;
}

// World pose of a collider's shape: the object's pose moved by the (scaled) center.
void colliderPose(const Collider& c, Vec3& pos, Quat& rot) {
    const SceneObject& o = c.object();
    rot = o.rotation();
    pos = o.position() + rot * (c.center * o.lossyScale());
}

btTransform transformOf(Vec3 p, Quat q) {
    return btTransform(bt(q), bt(p));
}

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl {
    explicit Impl(Engine& e) : engine(e) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);  // statics update their boxes only when they move
    }
    ~Impl() {
        // Normally empty by now (the engine clears its scene first); leave no dangling handles.
        while (!characters.empty()) dropCharacter(*characters.back());
        while (!bodies.empty()) dropBody(*bodies.back(), false);
        while (!colliders.empty()) {
            ColliderRec& r = *colliders.back();
            Access::rec(*r.c) = nullptr;
            unplace(r);
            colliders.pop_back();
        }
    }

    Engine& engine;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Vec3 gravity{0, -9.81f, 0};

    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<CharacterRec>> characters;
    std::vector<StepListener*> listeners;

    struct Pair {
        ObjRec* a = nullptr;
        ObjRec* b = nullptr;
        Collider* ca = nullptr;
        Collider* cb = nullptr;
    };
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    std::map<Key, Pair> pairs;

    // Records removed while events are being delivered stay allocated until the delivery ends.
    int delivering = 0;
    std::vector<std::unique_ptr<ColliderRec>> deadColliders;
    std::vector<std::unique_ptr<BodyRec>> deadBodies;
    std::vector<std::unique_ptr<CharacterRec>> deadCharacters;
    std::uint64_t nextId = 1;

    // --- placement ---

    static BodyRec* bodyFor(const SceneObject& o) {
        for (const SceneObject* a = &o; a; a = a->parent())
            if (auto* rb = a->get<Rigidbody>())
                if (BodyRec* b = Access::rec(*rb)) return b;
        return nullptr;
    }

    void place(ColliderRec& r, bool rebuild = true) {
        Collider& c = *r.c;
        r.key = keyOf(c);
        BodyRec* body = bodyFor(c.object());
        r.obj.trigger = r.key.trigger;
        if (body && !r.key.trigger) {
            r.owner = body;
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

    void unplace(ColliderRec& r) {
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

    void rebuildBody(BodyRec& b) {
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
                compound->addChildShape(transformOf(inv * (p - bodyPos), inv * q), s->shape.get());
            }
            shape = std::move(compound);
        }
        b.body->setCollisionShape(shape.get());
        b.shape = std::move(shape);
        configureMass(b);
        if (b.inWorld) addToWorld(b);
    }

    void configureMass(BodyRec& b) {
        Rigidbody& rb = *b.rb;
        b.kinematic = rb.isKinematic;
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
        b.body->setGravity(b.gravity && !b.kinematic ? bt(gravity) : btVector3(0, 0, 0));
    }

    void addToWorld(BodyRec& b) {
        int group = b.kinematic ? kKinematic : kDynamic;
        world.addRigidBody(b.body.get(), group, maskOf(group));
        // addRigidBody resets gravity unless told not to; ours is per body.
        b.body->setGravity(b.gravity && !b.kinematic ? bt(gravity) : btVector3(0, 0, 0));
        b.inWorld = true;
    }

    // --- pairs ---

    // `leaves` says which side of a pair is leaving the world: 1 for a, 2 for b, 0 for neither.
    // Those pairs end now, and only the side that stays hears the exit.
    void endPairs(const std::function<int(const Pair&)>& leaves) {
        std::vector<std::pair<Pair, int>> ended;
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (int side = leaves(it->second)) {
                ended.push_back({it->second, side});
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
        if (ended.empty()) return;
        ++delivering;
        for (auto& [p, side] : ended) {
            if (side == 1)
                deliver(*p.cb, *p.ca, 2);
            else
                deliver(*p.ca, *p.cb, 2);
        }
        endDelivery();
    }

    void endDelivery() {
        if (--delivering > 0) return;
        deadColliders.clear();
        deadBodies.clear();
        deadCharacters.clear();
    }

    // kind: 0 enter, 1 stay, 2 exit. To every active behaviour of the collider's object and of
    // its body's object.
    void deliver(Collider& self, Collider& other, int kind) {
        SceneObject* objs[2] = {&self.object(), nullptr};
        if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->object() != objs[0])
            objs[1] = &rb->object();
        static const char* names[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
        for (SceneObject* o : objs) {
            if (!o) continue;
            for (size_t i = 0; i < o->components().size(); ++i) {
                auto* b = dynamic_cast<Behaviour*>(o->components()[i].get());
                if (!b || !b->isActiveAndEnabled()) continue;
                Engine::guarded(*b, names[kind], [&] {
                    if (kind == 0)
                        b->onTriggerEnter(other);
                    else if (kind == 1)
                        b->onTriggerStay(other);
                    else
                        b->onTriggerExit(other);
                });
            }
        }
    }

    static Collider* partOf(const ObjRec& o, int childIndex) {
        if (o.collider) return o.collider;
        if (!o.body || o.body->solids.empty()) return nullptr;
        if (childIndex >= 0 && childIndex < int(o.body->solids.size()))
            return o.body->solids[size_t(childIndex)]->c;
        return o.body->solids.front()->c;
    }

    std::map<Key, Pair> overlapping() {
        std::map<Key, Pair> now;
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            auto* o0 = static_cast<ObjRec*>(m->getBody0()->getUserPointer());
            auto* o1 = static_cast<ObjRec*>(m->getBody1()->getUserPointer());
            if (!o0 || !o1 || (!o0->trigger && !o1->trigger)) continue;
            // Two triggers riding the same body never meet each other.
            if (o0->crec && o1->crec && o0->crec->carrier && o0->crec->carrier == o1->crec->carrier)
                continue;
            const btManifoldPoint* touching = nullptr;
            for (int k = 0; k < m->getNumContacts() && !touching; ++k)
                if (m->getContactPoint(k).getDistance() <= 0) touching = &m->getContactPoint(k);
            if (!touching) continue;
            Collider* c0 = partOf(*o0, touching->m_index0);
            Collider* c1 = partOf(*o1, touching->m_index1);
            if (!c0 || !c1) continue;
            if (o0->id > o1->id) {
                std::swap(o0, o1);
                std::swap(c0, c1);
            }
            now.emplace(Key{o0->id, o1->id}, Pair{o0, o1, c0, c1});
        }
        return now;
    }

    void deliverTriggers() {
        std::map<Key, Pair> now = overlapping();
        struct Event {
            Key key;
            Pair pair;
            int kind;
        };
        std::vector<Event> events;
        for (auto& [k, p] : pairs)
            if (!now.count(k)) events.push_back({k, p, 2});
        for (auto& [k, p] : now) {
            auto old = pairs.find(k);
            if (old == pairs.end()) {
                events.push_back({k, p, 0});
            } else {
                p = old->second;  // the same colliders stand for the pair while it lasts
                events.push_back({k, p, 1});
            }
        }
        pairs = std::move(now);
        ++delivering;
        for (const Event& e : events) {
            if (e.kind != 2) {
                auto it = pairs.find(e.key);
                if (it == pairs.end()) continue;  // ended by a handler before its turn
            }
            deliver(*e.pair.ca, *e.pair.cb, e.kind);
            if (e.kind != 2 && !pairs.count(e.key)) continue;
            deliver(*e.pair.cb, *e.pair.ca, e.kind);
        }
        endDelivery();
    }

    // --- records ---

    template <class T>
    void retire(std::vector<std::unique_ptr<T>>& live, std::vector<std::unique_ptr<T>>& dead,
                T& rec) {
        auto it = std::find_if(live.begin(), live.end(), [&](auto& p) { return p.get() == &rec; });
        if (it == live.end()) return;
        std::unique_ptr<T> keep = std::move(*it);
        live.erase(it);
        if (delivering > 0) dead.push_back(std::move(keep));
    }

    void dropBody(BodyRec& b, bool deliverExits) {
        for (StepListener* l : std::vector<StepListener*>(listeners)) l->bodyLeaving(*b.rb);
        Access::rec(*b.rb) = nullptr;  // from here on it is gone, also for handlers below
        if (deliverExits) {
            auto mine = [&](const ObjRec* o) {
                if (o == &b.obj) return true;
                for (ColliderRec* r : b.riders)
                    if (o == &r->obj) return true;
                return false;
            };
            endPairs([&](const Pair& p) { return mine(p.a) ? 1 : mine(p.b) ? 2 : 0; });
        }
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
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
        for (ColliderRec* s : parts) place(*s);
        for (ColliderRec* r : riders) place(*r);
    }

    void dropCharacter(CharacterRec& r) {
        world.removeCollisionObject(r.co.get());
        Access::rec(*r.cc) = nullptr;  // already so when it leaves through removeCharacter
        retire(characters, deadCharacters, r);
    }

    // --- the step ---

    void syncCollider(ColliderRec& r) {
        // Most colliders are fixed scenery: their pose is worked out again only when moved.
        std::uint64_t stamp = r.c->object().transformStamp();
        bool moved = stamp != r.stamp;
        ShapeKey k = keyOf(*r.c, moved ? nullptr : &r.key.scale);
        r.stamp = stamp;
        if (!(k == r.key)) {
            unplace(r);
            place(r);
            return;
        }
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

    void step(double dt) {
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
                if (auto& mp = Access::movePos(rb)) o.setPosition(*mp);
                if (auto& mr = Access::moveRot(rb)) o.setRotation(*mr);
                Access::movePos(rb).reset();
                Access::moveRot(rb).reset();
                b.body->setWorldTransform(transformOf(o.position(), o.rotation()));
            } else {
                Vec3 p = o.position();
                Quat q = o.rotation();
                if (!(p == b.lastPos) || !(q == b.lastRot)) {
                    btTransform t = transformOf(p, q);
                    b.body->setWorldTransform(t);
                    b.body->setInterpolationWorldTransform(t);
                    b.lastPos = p;
                    b.lastRot = q;
                }
                Vec3& f = Access::force(rb);
                if (!(f == Vec3{})) b.body->applyCentralForce(bt(f));
                f = {};
            }
        }
        for (StepListener* l : std::vector<StepListener*>(listeners)) l->beforeStep(dt);

        world.stepSimulation(btScalar(dt), 0);

        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (b.kinematic) continue;
            Rigidbody& rb = *b.rb;
            btScalar k = btScalar(1.0 / (1.0 + std::max(0.0f, rb.drag) * dt));
            btScalar ka = btScalar(1.0 / (1.0 + std::max(0.0f, rb.angularDrag) * dt));
            b.body->setLinearVelocity(b.body->getLinearVelocity() * k);
            b.body->setAngularVelocity(b.body->getAngularVelocity() * ka);
            const btTransform& t = b.body->getWorldTransform();
            SceneObject& o = rb.object();
            o.setPosition(wfv(t.getOrigin()));
            o.setRotation(wfq(t.getRotation()));
            b.lastPos = o.position();
            b.lastRot = o.rotation();
        }
        for (StepListener* l : std::vector<StepListener*>(listeners)) l->afterStep(dt);
        deliverTriggers();
    }
};

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    if (auto* w = engine.module<PhysicsWorld>()) return *w;
    return engine.addModule(std::make_unique<PhysicsWorld>(engine));
}

PhysicsWorld* PhysicsWorld::find(Engine& engine) {
    return engine.module<PhysicsWorld>();
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravity = g;
    impl_->world.setGravity(bt(g));
    for (auto& b : impl_->bodies)
        b->body->setGravity(b->gravity && !b->kinematic ? bt(g) : btVector3(0, 0, 0));
}

void PhysicsWorld::fixedStep(double dt) {
    impl_->step(dt);
}

int PhysicsWorld::colliderCount() const {
    return int(impl_->colliders.size() + impl_->characters.size());
}
int PhysicsWorld::bodyCount() const {
    return int(impl_->bodies.size());
}
int PhysicsWorld::pairCount() const {
    return int(impl_->pairs.size());
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction,
                                                float maxDistance) const {
    float len = direction.length();
    if (len == 0 || maxDistance <= 0) return std::nullopt;
    RayResult r;
    if (!solidRay(*const_cast<PhysicsWorld*>(this), origin,
                  origin + direction * (maxDistance / len), nullptr, r))
        return std::nullopt;
    auto* o = static_cast<ObjRec*>(r.object->getUserPointer());
    RaycastHit hit;
    hit.collider = o ? Impl::partOf(*o, r.child) : nullptr;
    hit.point = r.point;
    hit.normal = r.normal;
    hit.distance = r.fraction * maxDistance;
    return hit;
}

namespace {

struct RayGather : btBroadphaseRayCallback {
    RayGather(const btVector3& from, const btVector3& to) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if ((proxy->m_collisionFilterGroup & kSolids) && !isTrigger(co)) found.push_back(co);
        return true;
    }
    std::vector<const btCollisionObject*> found;
};

struct ChildRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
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
        if (std::abs(d[i]) < 1e-12f) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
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
    n[axis] = d[axis] > 0 ? -1 : 1;
    normal = t.getBasis() * n;
    fraction = enter;
    return true;
}

}  // namespace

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
    w.impl().listeners.push_back(&l);
}
void removeListener(PhysicsWorld& w, StepListener& l) {
    std::erase(w.impl().listeners, &l);
}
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
        if (f < out.fraction || !hit) {
            hit = true;
            out.fraction = f;
            out.object = co;
            out.child = child;
            out.normal = wfv(n.normalized());
        }
    }
    if (hit) out.point = fromV + (toV - fromV) * out.fraction;
    return hit;
}

void addCollider(Collider& c) {
    auto& w = PhysicsWorld::of(c.engine()).impl();
    if (Access::rec(c)) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->c = &c;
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
    Access::rec(rb) = &b;
    w.bodies.push_back(std::move(rec));

    // Colliders already in the world below this object that now belong to it.
    std::vector<ColliderRec*> moving;
    for (auto& c : w.colliders)
        if (PhysicsWorld::Impl::bodyFor(c->c->object()) == &b && c->owner != &b && c->carrier != &b)
            moving.push_back(c.get());
    for (ColliderRec* c : moving) {
        w.unplace(*c);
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
        if (n.dot(motion_) >= 0) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const btCollisionObject* self_;
    btVector3 motion_;
};
}  // namespace

Vec3 characterMove(CharacterController& cc, Vec3 delta, bool& grounded) {
    SceneObject& o = cc.object();
    CharacterRec* r = Access::rec(cc);
    if (!r) {
        o.setPosition(o.position() + delta);
        grounded = false;
        return delta;
    }
    auto& w = PhysicsWorld::of(cc.engine()).impl();
    if (std::max(kMinExtent, cc.radius) != r->radius || cc.height != r->height) {
        r->radius = std::max(kMinExtent, cc.radius);
        r->height = cc.height;
        r->shape =
            std::make_unique<btCapsuleShape>(r->radius, std::max(0.0f, r->height - 2 * r->radius));
        r->co->setCollisionShape(r->shape.get());
    }
    float cosSlope = std::cos(cc.slopeLimit * std::numbers::pi_v<float> / 180.0f);
    float skin = std::max(0.0f, cc.skinWidth);
    Vec3 start;
    Quat q;
    colliderPose(cc, start, q);
    Vec3 offset = o.position() - start;
    Vec3 pos = start;
    Vec3 rest = delta;
    bool ground = false;
    auto sweep = [&](Vec3 from, Vec3 to, Vec3& normal) -> float {
        CapsuleSweep cb(r->co.get(), bt(from), bt(to));
        w.world.convexSweepTest(r->shape.get(), transformOf(from, Quat{}), transformOf(to, Quat{}),
                                cb);
        if (!cb.hasHit()) return 1;
        normal = wfv(cb.m_hitNormalWorld.normalized());
        return float(cb.m_closestHitFraction);
    };
    for (int i = 0; i < 4; ++i) {
        float len = rest.length();
        if (len < 1e-6f) break;
        Vec3 n;
        float f = sweep(pos, pos + rest, n);
        if (f >= 1) {
            pos += rest;
            break;
        }
        float travel = std::max(0.0f, f * len - skin);
        pos += rest * (travel / len);
        if (n.y >= cosSlope) ground = true;
        Vec3 left = rest * (1 - travel / len);
        rest = left - n * dot(left, n);
    }
    // Standing still on the ground still counts as grounded: probe just below the feet.
    if (!ground) {
        Vec3 n;
        float probe = skin * 2 + 0.01f;
        if (sweep(pos, pos + Vec3{0, -probe, 0}, n) < 1 && n.y >= cosSlope) ground = true;
    }
    grounded = ground;
    o.setPosition(pos + offset);
    r->co->setWorldTransform(transformOf(pos, Quat{}));
    w.world.updateSingleAabb(r->co.get());
    return pos - start;
}

}  // namespace physics_detail
}  // namespace wf
