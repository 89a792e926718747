// RenderSettings: the scene-wide look.
#include "platform/render/render_settings.h"

namespace wf {

RenderSettings& RenderSettings::of(Engine& e) {
    if (auto* r = e.module<RenderSettings>()) return *r;
    return e.addModule(std::make_unique<RenderSettings>());
}

void SceneLook::awake() {
    auto& r = RenderSettings::of(engine());
    r.skybox = skybox;
    r.skyRotation = 0;
    r.fog = fog;
    r.fogColor = fogColor;
    r.fogDensity = fogDensity;
    r.ambient = ambient;
}

}  // namespace wf
