// CharacterController: an upright capsule moved by code, sliding along what it meets.
//
// move(delta) happens at once: the capsule sweeps through the world, stops at solid colliders
// and slides along them, and never enters them. isGrounded() reports whether the last move
// ended standing on a surface no steeper than slopeLimit. The capsule also counts as a body for
// trigger volumes (it is the Collider passed to their handlers) and pushes dynamic bodies that it
// meets. Its own isTrigger and center fields: center offsets the capsule; isTrigger is ignored.
#pragma once

#include "platform/physics/collider.h"

namespace wf {

namespace physics_detail {
struct Access;
struct CharacterRec;
}  // namespace physics_detail

class CharacterController : public Collider {
  public:
    static constexpr const char* kTypeName = "CharacterController";

    float radius = 0.5f;
    float height = 2.0f;       // caps included, along world up
    float slopeLimit = 45.0f;  // degrees: steeper surfaces are walls
    float skinWidth = 0.02f;   // the gap kept to surfaces

    static void describe(Describe<CharacterController>& d);
    Shape shape() const override { return Shape::Capsule; }

    // Moves by `delta` (world units) with collisions. Returns the distance actually moved.
    Vec3 move(Vec3 delta);
    bool isGrounded() const { return grounded_; }
    Vec3 velocity() const { return velocity_; }  // of the last move, per game second

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct physics_detail::Access;
    physics_detail::CharacterRec* charRec_ = nullptr;
    bool grounded_ = false;
    Vec3 velocity_;
};

}  // namespace wf
