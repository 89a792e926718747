// PlayerN: the figure's frame step.
#include "game/route/player_n.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"

namespace wf {

// Moves a figure from two input axes: start finds the controller and animator that update uses
// each frame, and moveDirection carries the velocity over from one frame to the next.
void PlayerN::describe(Describe<PlayerN>& d) {
    d.field("speed", &PlayerN::speed).field("turnSpeed", &PlayerN::turnSpeed);
    d.field("moveDirection", &PlayerN::moveDirection).field("gravity", &PlayerN::gravity);
}

void PlayerN::start() {
    controller.reset(object().get<CharacterController>());
    anim.reset(object().getInChildren<Animator>());
}

void PlayerN::update() {
    Input& input = Input::of(engine());
    const float dt = float(engine().clock().deltaTime());
    anim->setInt("AnimationPar", input.held("w") ? 1 : 0);
    // Walking velocity is renewed only on the ground, so in the air the figure keeps its course
    // even while it turns.
    if (controller->isGrounded())
        moveDirection = object().forward() * (input.axis("Vertical") * speed);
    float turn = input.axis("Horizontal") * turnSpeed * dt;
    object().setRotation(Quat::axisAngle({0, 1, 0}, turn) * object().rotation());
    controller->move(moveDirection * dt);
    // Gravity is added after the move, so it counts from the next frame: 20 over a 0.1 s frame
    // adds 2 units per second of fall.
    moveDirection.y -= gravity * dt;
}

}  // namespace wf
