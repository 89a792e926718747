// FollowShown: the pose copy.
#include "platform/path/follow_shown.h"

namespace wf {

// Takes targets in table order and stops at the first that resolves and is active, so order sets
// priority.
void FollowShown::follow() {
    for (int i = 0; i < targets.size(); ++i) {
        SceneObject* t = targets.tryGet(i);
        if (!t || !t->activeInHierarchy()) continue;
        object().setPosition(t->position());
        object().setRotation(t->rotation());
        return;
    }
}

}  // namespace wf
