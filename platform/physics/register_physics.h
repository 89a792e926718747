// Registers the physics component types (colliders, Rigidbody, CharacterController) by name.
#pragma once

namespace wf {

void registerPhysicsComponents();

}  // namespace wf
