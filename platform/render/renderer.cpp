// Renderer: shape names from scene files, the model it draws and the objects its nodes follow.
#include "platform/render/renderer.h"

#include <functional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/model.h"
#include "platform/render/render_world.h"

namespace wf {

// Settles what a renderer draws and keeps it listed while it is enabled. awake fetches the shared
// model and its root node, or checks the shape name; onEnable then binds the model's nodes to the
// objects below and joins RenderWorld, and onDisable leaves it. The model must be there before the
// binding, since bindNodes does nothing without model_. nodeObject reads the bindings back by node
// index.
bool Renderer::parseShape(const std::string& name, ShapeKind& out) {
    static const std::pair<const char*, ShapeKind> kNames[] = {
        {"box", ShapeKind::Box},       {"cylinder", ShapeKind::Cylinder},
        {"sphere", ShapeKind::Sphere}, {"capsule", ShapeKind::Capsule},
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
    if (!model.empty()) {
        model_ = RenderWorld::of(engine()).model(model);
        rootNode_ = -1;
        // With the placeholder, rootNode_ stays -1, so a file that failed to load shows the whole
        // placeholder and adds no second warning about the node.
        if (!node.empty() && !model_->placeholder) {
            rootNode_ = model_->findNode(node);
            if (rootNode_ < 0) {
                Log::warn("Renderer on " + object().path() + ": model '" + model +
                              "' has no node '" + node + "'; drawing nothing",
                          "render");
                rootNode_ = -2;
            }
        }
        return;
    }
    ShapeKind k;
    // Bad data draws something visible rather than nothing, so the mistake is seen.
    if (!parseShape(shape, k)) {
        Log::warn("Renderer on " + object().path() + ": unknown shape '" + shape +
                      "' (box, cylinder, sphere, capsule or plane); drawing a box",
                  "render");
    }
}

void Renderer::bindNodes() {
    // Each enabling binds afresh, so objects renamed or moved while this was disabled are found
    // again.
    bound_.clear();
    if (!model_ || model_->placeholder) return;
    bound_.resize(model_->nodes.size());
    // Depth first below this object; the first object with a node's name takes that node.
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        for (auto& child : o.children()) {
            // Skipping a destroyed child skips everything below it too.
            if (child->destroyed()) continue;
            int i = model_->findNode(child->name());
            if (i >= 0 && bound_[size_t(i)].expired()) bound_[size_t(i)] = child;
            walk(*child);
        }
    };
    walk(object());
}

SceneObject* Renderer::nodeObject(int index) const {
    // A shape has an empty bound_, so any index gives null here.
    if (index < 0 || size_t(index) >= bound_.size()) return nullptr;
    auto p = bound_[size_t(index)].lock();
    if (!p || p->destroyed()) return nullptr;
    return p.get();
}

void Renderer::onEnable() {
    if (model_) bindNodes();
    RenderWorld::of(engine()).add(this);
}

void Renderer::onDisable() {
    RenderWorld::of(engine()).remove(this);
}

}  // namespace wf
