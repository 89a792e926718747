// Light: checks its fields once, keeps the render world's lists, gathers the shown lights.
#include "platform/render/light.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/render_world.h"

namespace wf {

// Turns the Light components into the plain values a frame is drawn with. Lights enter the render
// world's list while enabled, and sceneLighting and lampPools read that list afresh on each call.
// Directional lights are also counted from awake to onDestroy, so a scene whose sun is merely
// hidden differs from one that has none.
void Light::awake() {
    if (type != "directional" && !lamp()) {
        Log::warn("Light on " + object().path() + ": type '" + type +
                      "' is not drawn (directional, point or spot)",
                  "render");
    }
    if (!std::isfinite(range) || range <= 0) range = 12;
    if (!std::isfinite(spotAngle)) spotAngle = 70;
    if (!std::isfinite(height) || height < 0) height = 0;
    if (type == "directional") {
        RenderWorld::of(engine()).countDirectional(+1);
        counted_ = true;
    }
}

void Light::onEnable() {
    RenderWorld::of(engine()).add(this);
}
void Light::onDisable() {
    RenderWorld::of(engine()).remove(this);
}
void Light::onDestroy() {
    // counted_ remembers what awake did, so the count stays balanced even if type has changed
    // since.
    if (counted_) RenderWorld::of(engine()).countDirectional(-1);
    counted_ = false;
}

SceneLighting sceneLighting(const Engine& e) {
    SceneLighting out;
    float strongest = -1;
    const RenderWorld* world = RenderWorld::find(e);
    out.anyLight = world && world->directionalLights() > 0;
    if (world)
        for (const Light* l : world->lights()) {
            if (l->type != "directional") continue;
            float k = std::isfinite(l->intensity) ? std::max(l->intensity, 0.0f) : 0.0f;
            // With intensity 2 and share 0.25, the sun gets 1.5 times the colour and ambientAdd
            // 0.5 times.
            float share = std::clamp(l->ambientShare, 0.0f, 1.0f);
            Color add{l->color.r * k, l->color.g * k, l->color.b * k, 1};
            out.sun = {out.sun.r + add.r * (1 - share), out.sun.g + add.g * (1 - share),
                       out.sun.b + add.b * (1 - share), 1};
            out.ambientAdd = {out.ambientAdd.r + add.r * share, out.ambientAdd.g + add.g * share,
                              out.ambientAdd.b + add.b * share, 1};
            // strongest starts at -1, so even a light of intensity 0 can set the direction; on a
            // tie the earlier light keeps it.
            if (k * (1 - share) > strongest) {
                strongest = k * (1 - share);
                Vec3 f = l->object().forward();
                if (f.length() > 1e-4f) out.direction = f * (1 / f.length());
            }
        }
    if (!out.anyLight) out.sun = {0.75f, 0.72f, 0.65f, 1};
    // No directional light was listed, so the default direction, about 1.15 long, is still to be
    // made unit length.
    if (strongest < 0) out.direction = out.direction * (1 / out.direction.length());
    return out;
}

std::vector<LampPool> lampPools(const Engine& e, float centreX, float centreZ, float half,
                                float margin, float fade) {
    std::vector<LampPool> out;
    const RenderWorld* world = RenderWorld::find(e);
    if (!world) return out;
    for (const Light* light : world->lights()) {
        if (!light->lamp() || !std::isfinite(light->intensity) || light->intensity <= 0) continue;
        const SceneObject& o = light->object();
        LampPool p;
        p.position = o.position();
        p.range = light->range;
        p.ground = light->height > 0 ? p.position.y - light->height : 0;
        // The light dies out `range` from the lamp: on the ground that is a circle round the
        // point beneath it. A lamp on or under its ground lights none of it.
        float drop = p.position.y - p.ground;
        if (!std::isfinite(drop) || drop <= 0 || drop >= p.range) continue;
        // Pythagoras: a lamp 6 m up with range 10 reaches 8 m across the ground.
        p.reach = std::sqrt(p.range * p.range - drop * drop);
        float edge =
            std::max(std::abs(p.position.x - centreX), std::abs(p.position.z - centreZ)) + p.reach;
        // With half 50, margin 5, fade 10 and a pool whose rim lies 40 m out, the weight is (50 -
        // 5 - 40) / 10 = 0.5. The floor on fade avoids dividing by zero.
        p.weight = std::clamp((half - margin - edge) / std::max(fade, 1e-3f), 0.0f, 1.0f);
        // Written as a negation so that a NaN weight is dropped too.
        if (!(p.weight > 0)) continue;
        float k = light->intensity * p.weight;
        p.color = {light->color.r * k, light->color.g * k, light->color.b * k, 1};
        if (light->spot()) {
            Vec3 axis = o.rotation() * Vec3{0, 0, 1};
            p.axis = axis.length() > 1e-4f ? axis * (1 / axis.length()) : Vec3{0, 0, 1};
            float angle = std::clamp(light->spotAngle, 1.0f, 179.0f);
            p.cosHalf = std::cos(angle * 0.5f * 3.14159265f / 180);
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace wf
