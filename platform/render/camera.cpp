// Camera: choosing the screen's camera.
#include "platform/render/camera.h"

#include "platform/render/light.h"
#include "platform/render/render_world.h"
#include "platform/render/renderer.h"
#include "platform/render/weather.h"

namespace wf {

// Picks the screen's camera from the list that cameras join in onEnable and leave in onDisable.
// The result is null without a render world or a camera free of a target panel.
Camera* Camera::active(const Engine& e) {
    Camera* best = nullptr;
    const RenderWorld* world = RenderWorld::find(e);
    if (!world) return nullptr;
    for (Camera* cam : world->cameras()) {
        if (cam->targetPanel) continue;
        // Strictly greater, so the earlier camera wins a tie: depths 0, 2, 2 give the second.
        if (!best || cam->depth > best->depth) best = cam;
    }
    return best;
}

void Camera::onEnable() {
    RenderWorld::of(engine()).add(this);
}
void Camera::onDisable() {
    RenderWorld::of(engine()).remove(this);
}

void registerRenderComponents() {
    registerComponent<Camera>();
    registerComponent<Renderer>();
    registerComponent<WeatherParticles>();
    registerComponent<Light>();
    registerComponent<Material>();
}

}  // namespace wf
