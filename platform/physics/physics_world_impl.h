// The physics world's own records and its Impl, shared by the files that build it:
// physics_world.cpp (the module and the step), physics_bodies.cpp (colliders and bodies joining
// and leaving), physics_triggers.cpp (trigger pairs), physics_queries.cpp (rays) and
// physics_characters.cpp (capsules). Bullet is included here: only those files include it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/bullet_math.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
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

inline int maskOf(int group) {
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

inline Vec3 absv(Vec3 v) {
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
ShapeKey keyOf(const Collider& c, const Vec3* scale = nullptr);

constexpr float kMinExtent = 1e-3f;

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k);

// World pose of a collider's shape: the object's pose moved by the (scaled) center.
void colliderPose(const Collider& c, Vec3& pos, Quat& rot);

inline btTransform transformOf(Vec3 p, Quat q) {
    return btTransform(bt(q), bt(p));
}

}  // namespace physics_detail

// Only the physics sources include this header.
using namespace physics_detail;

struct PhysicsWorld::Impl {
    explicit Impl(Engine& e);
    ~Impl();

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

    // --- placement (physics_bodies.cpp) ---

    static BodyRec* bodyFor(const SceneObject& o);
    void place(ColliderRec& r, bool rebuild = true);
    void unplace(ColliderRec& r);
    void rebuildBody(BodyRec& b);
    void configureMass(BodyRec& b);
    void addToWorld(BodyRec& b);

    // --- pairs (physics_triggers.cpp) ---

    // `leaves` says which side of a pair is leaving the world: 1 for a, 2 for b, 0 for neither.
    // Those pairs end now, and only the side that stays hears the exit.
    void endPairs(const std::function<int(const Pair&)>& leaves);
    void endDelivery();
    // kind: 0 enter, 1 stay, 2 exit. To every active behaviour of the collider's object and of
    // its body's object.
    void deliver(Collider& self, Collider& other, int kind);
    static Collider* partOf(const ObjRec& o, int childIndex);
    std::map<Key, Pair> overlapping();
    void deliverTriggers();

    // --- records (dropBody in physics_bodies.cpp, dropCharacter in physics_characters.cpp) ---

    template <class T>
    void retire(std::vector<std::unique_ptr<T>>& live, std::vector<std::unique_ptr<T>>& dead,
                T& rec) {
        auto it = std::find_if(live.begin(), live.end(), [&](auto& p) { return p.get() == &rec; });
        if (it == live.end()) return;
        std::unique_ptr<T> keep = std::move(*it);
        live.erase(it);
        if (delivering > 0) dead.push_back(std::move(keep));
    }

    void dropBody(BodyRec& b, bool deliverExits);
    void dropCharacter(CharacterRec& r);

    // --- the step (physics_world.cpp) ---

    void syncCollider(ColliderRec& r);
    void step(double dt);
};

}  // namespace wf
