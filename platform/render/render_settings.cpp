// RenderSettings: the scene-wide look.
#include "platform/render/render_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace wf {

// Creates the module on first use, so callers always get an instance; the engine owns it.
RenderSettings& RenderSettings::of(Engine& e) {
    if (auto* r = e.module<RenderSettings>()) return *r;
    return e.addModule(std::make_unique<RenderSettings>());
}

// Exact, case-sensitive match. On an unknown name out keeps its old value, so callers must look at
// the result.
bool parseFogMode(const std::string& name, FogMode& out) {
    static const std::pair<const char*, FogMode> kNames[] = {
        {"linear", FogMode::Linear},
        {"exponential", FogMode::Exponential},
        {"exponentialSquared", FogMode::ExponentialSquared},
    };
    for (auto& [n, m] : kNames)
        if (name == n) {
            out = m;
            return true;
        }
    return false;
}

const char* fogModeName(FogMode m) {
    switch (m) {
        case FogMode::Linear:
            return "linear";
        case FogMode::Exponential:
            return "exponential";
        case FogMode::ExponentialSquared:
            break;
    }
    // Also catches values outside the enum, so the result is never null.
    return "exponentialSquared";
}

void RenderSettings::setSkybox(const std::string& material) {
    if (material == skybox) return;
    // The current sky's rotation lives in skyRotation, the others' in skyFloats_. Saving comes
    // before loading: turn A to 30, switch to B (0 at first), and going back to A restores 30.
    skyFloats_[skybox]["_Rotation"] = skyRotation;
    auto& props = skyFloats_[material];
    auto r = props.find("_Rotation");
    skybox = material;
    skyRotation = r == props.end() ? 0 : r->second;
}

// Looks up with find, so asking never adds an entry; anything unset reads as 0.
float RenderSettings::skyFloat(const std::string& material, const std::string& property) const {
    if (material == skybox && property == "_Rotation") return skyRotation;
    auto m = skyFloats_.find(material);
    if (m == skyFloats_.end()) return 0;
    auto p = m->second.find(property);
    return p == m->second.end() ? 0 : p->second;
}

void RenderSettings::setSkyFloat(const std::string& material, const std::string& property,
                                 float value) {
    if (material == skybox && property == "_Rotation")
        skyRotation = value;
    else
        skyFloats_[material][property] = value;
}

float RenderSettings::fogAmount(float d) const {
    // Written as a negation so that a NaN distance also gives no fog.
    if (!fog || !(d > 0)) return 0;
    float clear = 1;
    switch (fogMode) {
        case FogMode::Linear:
            // From 10 to 50, a distance of 20 leaves 0.75 clear, so 0.25 fog. An empty or reversed
            // range would divide by zero or flip, so it becomes a hard step at fogEnd.
            clear = fogEnd > fogStart ? (fogEnd - d) / (fogEnd - fogStart) : (d < fogEnd ? 1 : 0);
            break;
        case FogMode::Exponential:
            clear = std::exp(-std::max(fogDensity, 0.0f) * d);
            break;
        case FogMode::ExponentialSquared: {
            // Density 0.01 at distance 100 gives k = 1 and about 0.63 fog. A negative density
            // counts as 0.
            float k = std::max(fogDensity, 0.0f) * d;
            clear = std::exp(-k * k);
            break;
        }
    }
    return 1 - std::clamp(clear, 0.0f, 1.0f);
}

void SceneLook::apply(RenderSettings& r) const {
    r.skybox = skybox;
    r.skyRotation = 0;
    r.fog = fog;
    if (!parseFogMode(fogMode, r.fogMode)) {
        Log::warn("SceneLook on " + object().path() + ": unknown fogMode '" + fogMode +
                      "' (linear, exponential or exponentialSquared); using exponentialSquared",
                  "render");
        // A failed parse leaves the previous look's mode in place, so the fallback must be set
        // here.
        r.fogMode = FogMode::ExponentialSquared;
    }
    r.fogColor = fogColor;
    r.fogDensity = fogDensity;
    r.fogStart = fogStart;
    r.fogEnd = fogEnd;
    r.ambient = ambient;
    r.night = night;
}

void SceneLook::onEnable() {
    auto& r = RenderSettings::of(engine());
    // The list works as a stack: the look enabled last is the one in force.
    r.looks.push_back(this);
    apply(r);
}

void SceneLook::onDisable() {
    auto& r = RenderSettings::of(engine());
    // Must be read before the erase. Removing an older look changes nothing on screen; removing
    // the last remaining one leaves its settings standing.
    bool wasLatest = !r.looks.empty() && r.looks.back() == this;
    r.looks.erase(std::remove(r.looks.begin(), r.looks.end(), this), r.looks.end());
    if (wasLatest && !r.looks.empty()) r.looks.back()->apply(r);
}

}  // namespace wf
