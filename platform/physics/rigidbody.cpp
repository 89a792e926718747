// Rigidbody: its declaration, and velocity access that works in and out of the world.
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_internal.h"

namespace wf {

namespace {
using physics_detail::bt;
using physics_detail::wfv;
}  // namespace

// Exposes a body's settings to scene files and gives one way to read and change its motion in or
// out of the world. Velocities go through the Bullet body when bulletBody finds one and through
// the stored members otherwise. Forces and kinematic moves are only noted here, to wait for a
// physics step.
void Rigidbody::describe(Describe<Rigidbody>& d) {
    d.field("mass", &Rigidbody::mass)
        .above(0, 1e7)
        .field("drag", &Rigidbody::drag)
        .range(0, 1e6)
        .field("angularDrag", &Rigidbody::angularDrag)
        .range(0, 1e6)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity);
}

Vec3 Rigidbody::velocity() const {
    if (auto* b = physics_detail::bulletBody(const_cast<Rigidbody&>(*this)))
        return wfv(b->getLinearVelocity());
    return velocity_;
}

// Stored as well as passed on, so a velocity set before the body joins the world is kept for the
// handover.
void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (auto* b = physics_detail::bulletBody(*this)) b->setLinearVelocity(bt(v));
}

Vec3 Rigidbody::angularVelocity() const {
    if (auto* b = physics_detail::bulletBody(const_cast<Rigidbody&>(*this)))
        return wfv(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (auto* b = physics_detail::bulletBody(*this)) b->setAngularVelocity(bt(w));
}

// Calls add up: 10 N and then 5 N along one axis leave 15 N in force_.
void Rigidbody::addForce(Vec3 f) {
    force_ += f;
}

// A kinematic target waits in movePos_, where a later call replaces it; otherwise the object moves
// at once, which teleports a dynamic body.
void Rigidbody::movePosition(Vec3 world) {
    if (isKinematic)
        movePos_ = world;
    else
        object().setPosition(world);
}

void Rigidbody::moveRotation(Quat world) {
    if (isKinematic)
        moveRot_ = world;
    else
        object().setRotation(world);
}

void Rigidbody::onEnable() {
    physics_detail::addBody(*this);
}
void Rigidbody::onDisable() {
    physics_detail::removeBody(*this);
}

}  // namespace wf
