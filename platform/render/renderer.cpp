// Renderer: shape names from scene files.
#include "platform/render/renderer.h"

#include "platform/core/log.h"

namespace wf {

bool Renderer::parseShape(const std::string& name, ShapeKind& out) {
    static const std::pair<const char*, ShapeKind> kNames[] = {
        {"box", ShapeKind::Box},         {"cylinder", ShapeKind::Cylinder},
        {"sphere", ShapeKind::Sphere},   {"capsule", ShapeKind::Capsule},
        {"plane", ShapeKind::Plane},
    };
    for (auto& [n, k] : kNames)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

void Renderer::awake() {
    ShapeKind k;
    // Bad data draws something visible rather than nothing, so the mistake is seen.
    if (!parseShape(shape, k)) {
        Log::warn("Renderer on " + object().path() + ": unknown shape '" + shape +
                      "' (box, cylinder, sphere, capsule or plane); drawing a box",
                  "render");
    }
}

}  // namespace wf
