// SceneObject and Component: tree, transforms and activation.
#include "platform/core/object.h"

#include <algorithm>
#include <atomic>

#include "platform/core/contract.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace wf {

// Needs a component that is attached to an object with an engine; neither pointer is checked.
Engine& Component::engine() const {
    return *object_->engine();
}
const std::string& Component::typeName() const {
    return type_->name;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Until the component has been awoken, only the flag is stored and the engine is not told.
    if (object_ && object_->engine_ && awoken_) object_->engine_->refreshEnabled(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    std::string p = "/" + name_;
    for (SceneObject* a = parent_; a; a = a->parent_) p = "/" + a->name_ + p;
    return p;
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

void SceneObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    if (engine_ && !destroyed_) enableTree(on);
}

// Brings the components of this subtree in line after a change of visibility. The flag check
// applies only when turning on: setActive(false) has already cleared the flag of the object it
// starts from, and that object's components still have to be refreshed.
void SceneObject::enableTree(bool on) {
    // Children whose own flag is off were not affected by the parent's change.
    if (!active_ && on) return;
    // Walked by index because the hooks run from here may add components or children, which would
    // invalidate iterators. The shared pointer below keeps a child alive through its own hooks.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.awoken_) engine_->refreshEnabled(c);
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        auto keep = children_[i];
        if (keep->active_) keep->enableTree(on);
    }
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[size_t(index)].get();
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name && !c->destroyed_) return c.get();
    return nullptr;
}

// Empty parts are skipped, so "A//B" finds the same object as "A/B", and an empty path returns
// this object itself.
SceneObject* SceneObject::findPath(std::string_view relative) const {
    const SceneObject* cur = this;
    while (!relative.empty() && cur) {
        size_t slash = relative.find('/');
        std::string_view part = relative.substr(0, slash);
        if (!part.empty()) cur = cur->findChild(part);
        if (slash == std::string_view::npos) break;
        relative.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

void SceneObject::setParent(SceneObject* parent) {
    if (parent == parent_) return;
    if (!WF_EXPECTS(
            !destroyed_ && !dying_ && !(parent && (parent->destroyed_ || parent->dying_)),
            "setParent of " + path() + " during its destruction or into a destroyed object"))
        return;
    for (SceneObject* a = parent; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    // Taken before the links change, to be compared with the state under the new parent at the
    // end.
    bool wasActive = activeInHierarchy();
    // The list being erased from may hold the last owning pointer; this one keeps the object alive
    // until it is in its new list.
    std::shared_ptr<SceneObject> self = shared_from_this();
    if (parent_) {
        std::erase(parent_->children_, self);
    } else if (engine_) {
        std::erase(engine_->roots_, self);
    }
    parent_ = parent;
    moved();
    if (engine_) ++engine_->structure_;
    if (parent)
        parent->children_.push_back(self);
    else if (engine_)
        engine_->roots_.push_back(self);
    // Hooks are needed only if visibility really flipped. Moving from a visible parent to a hidden
    // one gives wasActive = true, hence enableTree(false).
    if (engine_ && wasActive != activeInHierarchy()) enableTree(!wasActive);
}

SceneObject& SceneObject::addChild(std::string name) {
    if (engine_) return engine_->createObject(std::move(name), this);
    auto c = std::make_shared<SceneObject>(std::move(name));
    c->parent_ = this;
    children_.push_back(c);
    return *c;
}

namespace {
// Pose versions come from one count for every object, so a stamp never repeats: a cache keyed
// by an object's address cannot take a later object's pose for the one it saw there. Objects
// built by a background load refresh their poses on its thread.
std::atomic<std::uint64_t> lastPoseVersion{0};
}  // namespace

// Collects the stale objects from this one upwards, then works out their poses from the top down,
// so that each parent's pose is fresh before a child reads it.
void SceneObject::refreshPose() const {
    // Iteratively from the highest stale ancestor down: a deep tree needs no deep recursion.
    const SceneObject* chain[64];
    int n = 0;
    const SceneObject* o = this;
    while (o && o->poseStale_) {
        if (n == 64) {
            // Recursion happens once per 64 stale levels: 200 levels take four calls handling 64,
            // 64, 64 and 8. On return this ancestor is fresh, and the chain below continues from
            // it.
            o->refreshPose();
            break;
        }
        chain[n++] = o;
        o = o->parent_;
    }
    while (n > 0) {
        const SceneObject& c = *chain[--n];
        if (!c.parent_) {
            c.pose_ = {c.localPos_, c.localRot_, c.localScale_};
        } else {
            const Pose& p = c.parent_->pose_;
            // Scale, then rotate, then translate. With an unrotated parent at x = 10 and scale 2,
            // a local x of 1 lands at 12.
            c.pose_.pos = p.pos + p.rot * (p.scale * c.localPos_);
            c.pose_.rot = (p.rot * c.localRot_).normalized();
            c.pose_.scale = p.scale * c.localScale_;
        }
        c.poseStale_ = false;
        // fetch_add returns the old count, so adding 1 makes the first version 1. Relaxed order is
        // enough because only uniqueness matters here.
        c.poseVersion_ = lastPoseVersion.fetch_add(1, std::memory_order_relaxed) + 1;
    }
}

void SceneObject::staleSubtree() {
    poseStale_ = true;
    for (auto& c : children_)
        if (!c->poseStale_) c->staleSubtree();
}

std::uint64_t SceneObject::transformStamp() const {
    // The version changes only when the pose is worked out, so without this a moved object would
    // still report its old stamp.
    if (poseStale_) refreshPose();
    return poseVersion_;
}

void SceneObject::setPosition(Vec3 world) {
    moved();
    if (!parent_) {
        localPos_ = world;
        return;
    }
    const Pose& p = parent_->pose();
    Vec3 s = p.scale;
    // Undoes the steps of refreshPose in reverse. With the parent at x = 10 and scale 2, world x =
    // 12 gives 2, then local 1. An axis with zero scale cannot be inverted and gets 0.
    Vec3 rel = p.rot.conjugate() * (world - p.pos);
    localPos_ = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0,
                 s.z != 0 ? rel.z / s.z : 0};
}

void SceneObject::setRotation(Quat world) {
    moved();
    localRot_ =
        parent_ ? (parent_->pose().rot.conjugate() * world).normalized() : world.normalized();
}

// An exact type match on any component wins over a match through a base type, even if the derived
// component was attached earlier; hence two passes.
Component* SceneObject::getByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->type_ && c->type_->name == typeName) return c.get();
    for (auto& c : components_) {
        for (const ComponentType* t = c->type_; t; t = t->base)
            if (t->name == typeName) return c.get();
    }
    return nullptr;
}

Component& SceneObject::attach(std::unique_ptr<Component> c, const ComponentType& type) {
    c->object_ = this;
    c->type_ = &type;
    components_.push_back(std::move(c));
    if (engine_) ++engine_->structure_;
    // Refers to the component itself, not its slot in the vector, so it survives growth of the
    // list while the engine handles the attachment.
    Component& ref = *components_.back();
    if (engine_ && !destroyed_) engine_->attachLive(ref);
    return ref;
}

}  // namespace wf
