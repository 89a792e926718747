// Colliders: the box, sphere and capsule shapes an object presents to the physics world.
//
// A collider joins its engine's PhysicsWorld while it is active and enabled, and leaves it when
// its object is hidden or destroyed or the collider is switched off. Its shape follows the
// object's world transform (scale included); on an object with a Rigidbody (or below one) its
// solid shape is part of that body, otherwise it is static and the transform is the truth.
//
// Triggers (isTrigger) have no contact response; they report onTriggerEnter/Stay/Exit to the
// behaviours on both objects (see physics_world.h for the exact rules).
#pragma once

#include "platform/core/describe.h"
#include "platform/core/object.h"

namespace wf {

class Rigidbody;
namespace physics_detail {
struct Access;
struct ColliderRec;
}  // namespace physics_detail

class Collider : public Component {
  public:
    static constexpr const char* kTypeName = "Collider";

    bool isTrigger = false;  // read every physics step
    Vec3 center;             // offset in the object's local space

    static void describe(Describe<Collider>& d);

    enum class Shape { Box, Sphere, Capsule };
    virtual Shape shape() const = 0;

    // The Rigidbody on this object or the nearest ancestor, when it is in the world.
    Rigidbody* attachedRigidbody() const;
    bool inWorld() const { return rec_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct physics_detail::Access;
    physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
  public:
    static constexpr const char* kTypeName = "BoxCollider";
    Vec3 size{1, 1, 1};  // full extents, local units
    static void describe(Describe<BoxCollider>& d);
    Shape shape() const override { return Shape::Box; }
};

class SphereCollider : public Collider {
  public:
    static constexpr const char* kTypeName = "SphereCollider";
    float radius = 0.5f;
    static void describe(Describe<SphereCollider>& d);
    Shape shape() const override { return Shape::Sphere; }
};

// Upright along the local y axis; height counts the two caps.
class CapsuleCollider : public Collider {
  public:
    static constexpr const char* kTypeName = "CapsuleCollider";
    float radius = 0.5f;
    float height = 2.0f;
    static void describe(Describe<CapsuleCollider>& d);
    Shape shape() const override { return Shape::Capsule; }
};

}  // namespace wf
