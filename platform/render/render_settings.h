// RenderSettings: the scene-wide look: sky material, fog, ambient light and whether it is night.
// Set by scene content (SceneLook components) and by game code; read by the renderer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace wf {

// How fog thickens with distance d: linear between fogStart and fogEnd, or exp(-density * d),
// or exp(-(density * d)^2).
enum class FogMode { Linear, Exponential, ExponentialSquared };
bool parseFogMode(const std::string& name, FogMode& out);  // "linear" | "exponential" | ...
const char* fogModeName(FogMode m);

class RenderSettings : public EngineModule {
  public:
    static RenderSettings& of(Engine& e);  // created on first use

    std::string skybox = "sky/day";  // content name of the sky material
    float skyRotation = 0;           // the current sky's "_Rotation": degrees about the vertical
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.7f, 0.75f, 0.8f, 1};
    float fogDensity = 0.01f;
    float fogStart = 0, fogEnd = 300;  // metres, linear fog only
    Color ambient{0.4f, 0.4f, 0.45f, 1};
    bool night = false;  // the sun is down: moonlight, and lamps and headlights light the road

    // Dark when said so, or under a night sky ("sky/night").
    bool dark() const { return night || skybox.find("night") != std::string::npos; }

    // SceneLooks that are live, the latest last: the latest one's look holds.
    std::vector<const class SceneLook*> looks;

    // Sky materials keep their own float properties ("_Rotation" among them), as shared
    // materials do: switching the sky and back finds the old sky as it was left.
    void setSkybox(const std::string& material);
    float skyFloat(const std::string& material, const std::string& property) const;
    void setSkyFloat(const std::string& material, const std::string& property, float value);
    // The current sky's rotation: the property "_Rotation" of `skybox`.
    void setSkyRotation(float degrees) { setSkyFloat(skybox, "_Rotation", degrees); }

    // The fog's share of a point d metres away, 0 (clear) .. 1 (only fog).
    float fogAmount(float d) const;

  private:
    std::map<std::string, std::map<std::string, float>> skyFloats_;
};

// Puts a scene's own sky, fog and time of day into RenderSettings while it is enabled: one at
// the scene's root sets the scene's look, one under a level's root object sets that level's
// while the level is shown, and hiding it gives back the look from before.
class SceneLook : public Component {
  public:
    static constexpr const char* kTypeName = "SceneLook";
    std::string skybox = "sky/day";
    bool fog = false;
    std::string fogMode = "exponentialSquared";  // linear | exponential | exponentialSquared
    Color fogColor{0.7f, 0.75f, 0.8f, 1};
    float fogDensity = 0.01f;
    float fogStart = 0, fogEnd = 300;
    Color ambient{0.4f, 0.4f, 0.45f, 1};
    bool night = false;
    static void describe(Describe<SceneLook>& d) {
        d.field("skybox", &SceneLook::skybox).field("fog", &SceneLook::fog);
        d.field("fogMode", &SceneLook::fogMode);
        d.field("fogColor", &SceneLook::fogColor)
            .field("fogDensity", &SceneLook::fogDensity)
            .range(0, 1);
        d.field("fogStart", &SceneLook::fogStart).range(0, 1e7);
        d.field("fogEnd", &SceneLook::fogEnd).range(0, 1e7);
        d.field("ambient", &SceneLook::ambient).field("night", &SceneLook::night);
    }
    void onEnable() override;
    void onDisable() override;
    void apply(RenderSettings& r) const;
};

}  // namespace wf
