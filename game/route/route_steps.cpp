// Steps shared by the route's sequences.
#include "game/route/route_steps.h"

#include "platform/core/table.h"
#include "platform/path/path_mover.h"

namespace wf::route {

// Finds the components a passenger step needs on a scene object, and reports a missing one under
// the caller's component, field and index.
Animator& animatorOf(SceneObject& o, const char* component, const char* field, int index) {
    if (auto* a = o.get<Animator>()) return *a;
    // The last argument is true only when a table index was given.
    throw MissingContent(component, field, index, o.path() + " has no Animator", index >= 0);
}

void sendPassenger(SceneObject& p, const char* walk, const char* component, const char* field,
                   int index) {
    // Checked before anything is switched, so a passenger without a mover is left unchanged.
    auto* mover = p.get<PathMover>();
    if (!mover) throw MissingContent(component, field, index, p.path() + " has no PathMover");
    mover->setEnabled(true);
    animatorOf(p, component, field, index).setBool(walk, true);
}

}  // namespace wf::route
