// CharacterController: its declaration; the sweep itself lives with the world.
#include "platform/physics/character_controller.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_internal.h"

namespace wf {

// Adds the capsule's own fields to those of Collider, leaves the sweep to characterMove, and adds
// or removes the character as the component is enabled or disabled.
void CharacterController::describe(Describe<CharacterController>& d) {
    d.base<Collider>()
        .field("radius", &CharacterController::radius)
        .above(0, 1e5)
        .field("height", &CharacterController::height)
        .above(0, 1e5)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .range(0, 90)
        .field("skinWidth", &CharacterController::skinWidth)
        .range(0, 10);
}

Vec3 CharacterController::move(Vec3 delta) {
    Vec3 moved = physics_detail::characterMove(*this, delta, grounded_);
    double dt = object().engine() ? engine().clock().deltaTime() : 0;
    // Uses the distance really moved, not the one asked for: 0.1 units in 0.02 s gives 5 per
    // second. Without an engine or elapsed time it is zero, which avoids dividing by zero.
    velocity_ = dt > 0 ? moved * float(1.0 / dt) : Vec3{};
    return moved;
}

void CharacterController::onEnable() {
    physics_detail::addCharacter(*this);
}
void CharacterController::onDisable() {
    physics_detail::removeCharacter(*this);
}

}  // namespace wf
