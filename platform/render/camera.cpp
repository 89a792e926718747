// Camera: choosing the screen's camera.
#include "platform/render/camera.h"

#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/render/weather.h"

namespace wf {

Camera* Camera::active(const Engine& e) {
    Camera* best = nullptr;
    e.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            auto* cam = dynamic_cast<Camera*>(c.get());
            if (!cam || !cam->enabled() || cam->targetPanel) continue;
            if (!best || cam->depth > best->depth) best = cam;
        }
    });
    return best;
}

void registerRenderComponents() {
    registerComponent<Camera>();
    registerComponent<Renderer>();
    registerComponent<WeatherParticles>();
    registerComponent<Light>();
    registerComponent<Material>();
}

}  // namespace wf
