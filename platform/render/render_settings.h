// RenderSettings: the scene-wide look: sky material, fog and ambient light. Set by scene content
// (a SceneLook component) and by game code; read by the renderer.
#pragma once

#include <string>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace wf {

class RenderSettings : public EngineModule {
public:
    static RenderSettings& of(Engine& e);  // created on first use

    std::string skybox = "sky/day";  // content name of the sky material
    float skyRotation = 0;           // degrees about the vertical axis
    bool fog = false;
    Color fogColor{0.7f, 0.75f, 0.8f, 1};
    float fogDensity = 0.01f;
    Color ambient{0.4f, 0.4f, 0.45f, 1};
};

// Puts a scene's own sky and fog into RenderSettings when the scene starts.
class SceneLook : public Component {
public:
    static constexpr const char* kTypeName = "SceneLook";
    std::string skybox = "sky/day";
    bool fog = false;
    Color fogColor{0.7f, 0.75f, 0.8f, 1};
    float fogDensity = 0.01f;
    Color ambient{0.4f, 0.4f, 0.45f, 1};
    static void describe(Describe<SceneLook>& d) {
        d.field("skybox", &SceneLook::skybox).field("fog", &SceneLook::fog);
        d.field("fogColor", &SceneLook::fogColor).field("fogDensity", &SceneLook::fogDensity);
        d.field("ambient", &SceneLook::ambient);
    }
    void awake() override;
};

}  // namespace wf
