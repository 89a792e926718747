// PhysicsWorld: one Bullet world per Engine, stepped at the engine's fixed step.
//
// Created on demand by PhysicsWorld::of(engine) (colliders and bodies do this when they join).
// Per fixed step, in this order: static and kinematic shapes follow their objects' transforms,
// dynamic bodies pick up teleports and forces, Bullet steps once by dt, drag is applied, dynamic
// bodies write their pose back to their objects, then trigger events are delivered.
//
// Trigger events. A pair is a trigger collider and another collider overlapping it, where at
// least one side moves: a Rigidbody (dynamic or kinematic), a trigger on one, or a
// CharacterController. Static against static never pairs. A rigid body's solid colliders act as
// one: one pair per trigger however many of them touch it. For each pair:
//   - onTriggerEnter at the first step the two overlap,
//   - onTriggerStay at every later step while they still overlap,
//   - onTriggerExit at the first step they no longer do.
// Each is called on every active and enabled Behaviour of both colliders' objects (and of the
// body's object when the collider sits below it), with the other side's collider as argument.
// Overlap is sampled once per step: a body that jumps across a volume between two steps (a
// teleport) never meets it.
// A collider that leaves the world (its object hidden or destroyed, or the collider switched
// off) ends its pairs at once: onTriggerExit goes to the other side's behaviours there and then;
// the leaving side's own behaviours get nothing. Coming back shows it again, so an enter follows
// at the next step if it still overlaps.
#pragma once

#include <memory>
#include <optional>

#include "platform/core/engine.h"

namespace wf {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class PhysicsWorld : public EngineModule {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    static PhysicsWorld& of(Engine& engine);    // adds the module when first needed
    static PhysicsWorld* find(Engine& engine);  // null when none was made

    Vec3 gravity() const;
    void setGravity(Vec3 g);  // default (0, -9.81, 0)

    void fixedStep(double dt) override;

    // The nearest solid collider along the ray (triggers are ignored).
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const;

    // --- counts, for tests and the inspector ---
    int colliderCount() const;
    int bodyCount() const;
    int pairCount() const;  // trigger pairs currently overlapping

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace wf
