// Rigidbody: makes its object (with the solid colliders on it and below it) a simulated body.
//
// The fields are read every physics step, so writing them directly takes effect at the next
// step. drag has the engine-style meaning: after each step v *= 1 / (1 + drag * dt); likewise
// angularDrag for the spin. A kinematic body is not simulated: its object's transform is the
// truth (moved by code or by movePosition/moveRotation) and it pushes dynamic bodies.
// A dynamic body writes its pose back to its object after every step; setting the object's
// transform between steps teleports the body, keeping its velocity.
#pragma once

#include <optional>

#include "platform/core/describe.h"
#include "platform/core/object.h"

namespace wf {

namespace physics_detail {
struct Access;
struct BodyRec;
}  // namespace physics_detail

class Rigidbody : public Component {
  public:
    static constexpr const char* kTypeName = "Rigidbody";

    float mass = 1.0f;          // kg; values <= 0 count as a tiny mass
    float drag = 0.0f;          // linear, per the formula above
    float angularDrag = 0.05f;  // the same for the angular velocity
    bool isKinematic = false;
    bool useGravity = true;

    static void describe(Describe<Rigidbody>& d);

    Vec3 velocity() const;  // m/s, world space
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // rad/s, world space
    void setAngularVelocity(Vec3 w);
    // Adds a force (N, world space) applied over the next physics step.
    void addForce(Vec3 force);
    // Kinematic moves: the object reaches the pose at the next physics step.
    void movePosition(Vec3 world);
    void moveRotation(Quat world);

    bool inWorld() const { return rec_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct physics_detail::Access;
    physics_detail::BodyRec* rec_ = nullptr;
    // Kept while out of the world, handed over on the way in.
    Vec3 velocity_;
    Vec3 angularVelocity_;
    Vec3 force_;
    std::optional<Vec3> movePos_;
    std::optional<Quat> moveRot_;
};

}  // namespace wf
