// Playermanager: first one alive wins; later ones remove their own object.
#include "game/level/playermanager.h"

#include "platform/core/engine.h"

namespace wf {

Ref<Playermanager> Playermanager::Instance;

void Playermanager::awake() {
    if (Instance && Instance.get() != this) {
        engine().destroy(object());
        return;
    }
    Instance.reset(this);
}

}  // namespace wf
