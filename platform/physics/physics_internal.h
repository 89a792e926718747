// Access for the platform's own Bullet users (the vehicle): the world and a body's btRigidBody.
// Only forward declarations of Bullet types here, so including it pulls in no Bullet header.
#pragma once

#include "platform/core/math.h"

class btRigidBody;
class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace wf {

class PhysicsWorld;
class Rigidbody;
class Collider;

namespace physics_detail {

// Hooks around each Bullet step, for code that drives bodies (the vehicle).
class StepListener {
  public:
    virtual ~StepListener() = default;
    virtual void beforeStep(double /*dt*/) {}
    virtual void afterStep(double /*dt*/) {}
    // The body is about to leave the world (its btRigidBody goes with it).
    virtual void bodyLeaving(Rigidbody& /*body*/) {}
};

btDiscreteDynamicsWorld& bulletWorld(PhysicsWorld& world);
btRigidBody* bulletBody(Rigidbody& body);  // null while the body is not in the world
void addListener(PhysicsWorld& world, StepListener& l);
void removeListener(PhysicsWorld& world, StepListener& l);
// A no-contact-response object (trigger) that rays and wheels must pass through.
bool isTrigger(const btCollisionObject* co);

// The nearest solid along from..to, skipping triggers and `ignore`. Boxes are intersected
// exactly: Bullet's general ray test loses precision against long road boxes.
struct RayResult {
    const btCollisionObject* object = nullptr;
    int child = -1;  // compound child index, when the object is a body
    Vec3 point;
    Vec3 normal;
    float fraction = 1;
};
bool solidRay(PhysicsWorld& world, Vec3 from, Vec3 to, const btCollisionObject* ignore,
              RayResult& out);

}  // namespace physics_detail
}  // namespace wf

namespace wf {
class CharacterController;
namespace physics_detail {

// Joining and leaving, called from the components' onEnable/onDisable.
void addCollider(Collider& c);
void removeCollider(Collider& c);
void addBody(Rigidbody& b);
void removeBody(Rigidbody& b);
void addCharacter(CharacterController& c);
void removeCharacter(CharacterController& c);
Vec3 characterMove(CharacterController& c, Vec3 delta, bool& grounded);

}  // namespace physics_detail
}  // namespace wf
