// Colliders: their declarations and joining the physics world while active.
#include "platform/physics/collider.h"

#include "platform/physics/physics_internal.h"
#include "platform/physics/rigidbody.h"

namespace wf {

// Describes the colliders' fields, with bounds for sizes, finds the body a collider belongs to,
// and passes enabling and disabling on to the physics world's add and remove functions.
void Collider::describe(Describe<Collider>& d) {
    d.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

void BoxCollider::describe(Describe<BoxCollider>& d) {
    d.base<Collider>().field("size", &BoxCollider::size).above(0, 1e5);
}

void SphereCollider::describe(Describe<SphereCollider>& d) {
    d.base<Collider>().field("radius", &SphereCollider::radius).above(0, 1e5);
}

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
    d.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .above(0, 1e5)
        .field("height", &CapsuleCollider::height)
        .above(0, 1e5);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The walk starts at the collider's own object, so a body there wins over one on a parent. A
    // Rigidbody that is not in the world is passed over and the search goes on upward.
    for (SceneObject* o = &object(); o; o = o->parent())
        if (auto* rb = o->get<Rigidbody>(); rb && rb->inWorld()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    physics_detail::addCollider(*this);
}
void Collider::onDisable() {
    physics_detail::removeCollider(*this);
}

}  // namespace wf
