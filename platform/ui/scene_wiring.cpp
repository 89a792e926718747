// Scene wiring pieces that need more than their header.
#include "platform/ui/scene_wiring.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"

namespace wf {

void SceneLink::open() {
    if (scene.empty()) {
        Log::warn("SceneLink on " + object().path() + " names no scene", "scene");
        return;
    }
    engine().scenes().loadScene(scene);
}

}  // namespace wf
