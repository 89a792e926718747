// Light: checks its fields once, keeps the render world's lists, gathers the shown lights.
#include "platform/render/light.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/render_world.h"

namespace wf {

void Light::awake() {
    if (type != "directional" && !lamp()) {
        Log::warn("Light on " + object().path() + ": type '" + type +
                      "' is not drawn (directional, point or spot)",
                  "render");
    }
    if (!std::isfinite(range) || range <= 0) range = 12;
    if (!std::isfinite(spotAngle)) spotAngle = 70;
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
            float share = std::clamp(l->ambientShare, 0.0f, 1.0f);
            Color add{l->color.r * k, l->color.g * k, l->color.b * k, 1};
            out.sun = {out.sun.r + add.r * (1 - share), out.sun.g + add.g * (1 - share),
                       out.sun.b + add.b * (1 - share), 1};
            out.ambientAdd = {out.ambientAdd.r + add.r * share, out.ambientAdd.g + add.g * share,
                              out.ambientAdd.b + add.b * share, 1};
            if (k * (1 - share) > strongest) {
                strongest = k * (1 - share);
                Vec3 f = l->object().forward();
                if (f.length() > 1e-4f) out.direction = f * (1 / f.length());
            }
        }
    if (!out.anyLight) out.sun = {0.75f, 0.72f, 0.65f, 1};
    if (strongest < 0) out.direction = out.direction * (1 / out.direction.length());
    return out;
}

}  // namespace wf
