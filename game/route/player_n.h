// PlayerN: a walking figure on a character controller, moved by the input axes "Vertical"
// (forward and back along its facing) and "Horizontal" (turning), falling under gravity, with
// its walk animation ("AnimationPar" = 1) while the key "w" is held.
#pragma once

#include "platform/anim/animator.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"
#include "platform/physics/character_controller.h"

namespace wf {

class PlayerN : public Behaviour {
  public:
    static constexpr const char* kTypeName = "PlayerN";

    Ref<Animator> anim;                   // found at start: first Animator on the figure or below
    Ref<CharacterController> controller;  // found at start: on the figure's own object
    float speed = 600;                    // units per second at full forward input
    float turnSpeed = 400;                // degrees per second at full sideways input
    Vec3 moveDirection;                   // current velocity, units per second
    float gravity = 20;                   // units per second squared

    static void describe(Describe<PlayerN>& d);

    void start() override;
    void update() override;
};

}  // namespace wf
