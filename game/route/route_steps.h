// Steps shared by the route's sequences: a scene object's animation and path mover, the drop-off
// timing that both drop-off sequences use.
#pragma once

#include "platform/anim/animator.h"
#include "platform/core/object.h"

namespace wf::route {

// The Animator on `o`; MissingContent naming component.field[index] when it has none.
Animator& animatorOf(SceneObject& o, const char* component, const char* field, int index = -1);

// Sends a passenger off: enables its path mover and sets its walk parameter `walk` to true.
void sendPassenger(SceneObject& p, const char* walk, const char* component, const char* field,
                   int index);

// The ten leaving passengers and the waits after the first nine (the last wait differs).
inline constexpr int kLeaving = 10;
inline constexpr double kLeavingWaits[kLeaving - 1] = {1, 0.5, 1, 0.5, 1, 0.5, 1, 0.5, 1};

}  // namespace wf::route
