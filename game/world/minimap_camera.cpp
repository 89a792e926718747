// Minimapcamera: the map camera's follow.
#include "game/world/minimap_camera.h"

#include "game/menu/vehicle_selection.h"
#include "platform/core/log.h"

namespace wf {

void Minimapcamera::start() {
    if (!game || playerTransforms.size() == 0) {
        Log::error("Game or playerTransforms is not assigned correctly.");
        return;
    }
    for (int i = 0; i < playerTransforms.size(); ++i)
        if (SceneObject* e = playerTransforms.tryGet(i))
            e->setActive(i == VehicleSelection::_index);
}

void Minimapcamera::update() {
    if (playerTransforms.size() == 0) {
        Log::warn("PlayerTransforms list is empty or not assigned.");
        return;
    }
    int i = VehicleSelection::_index;
    if (i >= 0 && i < playerTransforms.size() && !playerTransforms.tryGet(i)) {
        Log::warn("Active player transform is null.");
        return;
    }
    // An index past the list's end cannot pick a bus: the checked table says so in the log.
    Vec3 p = playerTransforms[i].position();
    object().setPosition({p.x, object().position().y, p.z});
}

}  // namespace wf
