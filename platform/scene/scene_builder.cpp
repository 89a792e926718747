// SceneBuilder: turns validated SceneData into a dormant object tree, a few nodes per step.
//
// Two passes: the first makes every object with its transform, components and plain fields; the
// second sets the reference fields, which need every object (and its components) to exist, and
// the components' enabled flags. Nothing has an engine yet, so no lifecycle hook runs here.
#include <algorithm>
#include <stdexcept>

#include "platform/core/object.h"
#include "platform/scene/scene_data.h"

namespace wf {

namespace {

std::shared_ptr<SceneObject> makeObject(const SceneData& data, const SceneData::Node& node,
                                        SceneObject* parent) {
    auto obj = std::make_shared<SceneObject>(node.name);
    obj->setTag(node.tag);
    obj->setActive(node.active);
    obj->setKeepAlive(node.keepAlive);
    obj->setLocalPosition(node.position);
    obj->setLocalRotation(Quat::euler(node.rotation));
    obj->setLocalScale(node.scale);
    if (parent) obj->setParent(parent);
    for (const SceneData::Comp& comp : node.components) {
        std::unique_ptr<Component> c = comp.type->make();
        // The loader refuses abstract types, so this only trips on hand-made data.
        if (!c)
            throw SceneError(data.file.string(), "",
                             "component type '" + comp.type->name + "' cannot be created");
        for (const SceneData::Field& f : comp.fields)
            if (!f.desc->isReference()) f.desc->set(*c, f.value);
        obj->attach(std::move(c), *comp.type);
    }
    return obj;
}

void wireObject(const SceneData::Node& node, SceneObject& obj,
                const std::vector<std::shared_ptr<SceneObject>>& objects) {
    for (size_t j = 0; j < node.components.size(); ++j) {
        const SceneData::Comp& comp = node.components[j];
        Component& c = *obj.components()[j];
        for (const SceneData::Field& f : comp.fields) {
            if (!f.desc->isReference()) continue;
            FieldValue v;
            v.strings = f.value.strings;  // handler names of bindings
            for (int r : f.refs) v.objects.push_back(r < 0 ? nullptr : objects[size_t(r)].get());
            f.desc->set(c, v);
        }
        c.setEnabled(comp.enabled);
    }
}

}  // namespace

SceneBuilder::SceneBuilder(std::shared_ptr<const SceneData> data) : data_(std::move(data)) {
    if (!data_) throw std::invalid_argument("SceneBuilder needs scene data");
    objects_.resize(data_->nodes.size());
}

bool SceneBuilder::step(int budget) {
    const auto& nodes = data_->nodes;
    // A zero budget still moves on, so a misconfigured frame budget cannot stall a load.
    size_t left = size_t(std::max(budget, 1));
    for (; left > 0 && created_ < nodes.size(); --left, ++created_) {
        const SceneData::Node& node = nodes[created_];
        // Pre-order: a parent is always made before its children.
        SceneObject* parent = node.parent >= 0 ? objects_[size_t(node.parent)].get() : nullptr;
        objects_[created_] = makeObject(*data_, node, parent);
    }
    for (; left > 0 && wired_ < nodes.size(); --left, ++wired_)
        wireObject(nodes[wired_], *objects_[wired_], objects_);
    return done();
}

float SceneBuilder::progress() const {
    size_t n = data_->nodes.size();
    if (n == 0) return 1.0f;
    return float(created_ + wired_) / float(2 * n);
}

bool SceneBuilder::done() const {
    return created_ == data_->nodes.size() && wired_ == data_->nodes.size();
}

std::vector<std::shared_ptr<SceneObject>> SceneBuilder::takeRoots() {
    if (!done()) throw std::logic_error("SceneBuilder::takeRoots before the build is done");
    std::vector<std::shared_ptr<SceneObject>> roots;
    // The roots go to one owner; a second call gets nothing rather than a shared tree.
    if (objects_.empty()) return roots;
    for (int r : data_->roots) roots.push_back(objects_[size_t(r)]);
    // The tree now lives through its roots; the builder must not keep destroyed objects alive.
    objects_.clear();
    return roots;
}

}  // namespace wf
