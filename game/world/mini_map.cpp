// miniMap: the follow.
#include "game/world/mini_map.h"

#include "game/menu/vehicle_selection.h"

namespace wf {

// Follows in x and z at its own height: the map's view looks straight down on the object.
static void followFlat(SceneObject& self, const SceneObject& followed) {
    Vec3 p = followed.position();
    self.setPosition({p.x, self.position().y, p.z});
}

void miniMap::update() {
    game->players[VehicleSelection::_index].setActive(true);
    if (SceneObject* f = players.get()) followFlat(object(), *f);
}

}  // namespace wf
