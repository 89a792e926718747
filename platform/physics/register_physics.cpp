// The physics component types, for scene files.
#include "platform/physics/register_physics.h"

#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace wf {

void registerPhysicsComponents() {
    registerComponent<BoxCollider>();
    registerComponent<SphereCollider>();
    registerComponent<CapsuleCollider>();
    registerComponent<Rigidbody>();
    registerComponent<CharacterController>();
}

}  // namespace wf
