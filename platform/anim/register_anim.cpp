// The animation component types, for scene files.
#include "platform/anim/register_anim.h"

#include "platform/anim/anim_track.h"
#include "platform/anim/animator.h"

namespace wf {

void registerAnimComponents() {
    registerComponent<AnimTrack>();
    registerComponent<Animator>();
}

}  // namespace wf
