// LockRotation: the kept rotation.
#include "game/world/lock_rotation.h"

namespace wf {

void LockRotation::awake() {
    rotation = object().rotation();
}

// After every update, so whatever turned a parent this frame is undone before drawing.
void LockRotation::lateUpdate() {
    object().setRotation(rotation);
}

}  // namespace wf
