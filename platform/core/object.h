// SceneObject and Component: the tree of named objects with transforms and their components.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace wf {

class Engine;
class SceneObject;
struct ComponentType;

// Base of everything that sits on a SceneObject. Behaviour (behaviour.h) adds the per-frame
// lifecycle; plain components (colliders, audio sources, UI pieces) only get the hooks below.
class Component {
  public:
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    Engine& engine() const;
    const ComponentType& type() const { return *type_; }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object that is active in the hierarchy and not destroyed.
    bool isActiveAndEnabled() const;

    // Lifecycle hooks, called by the engine; see behaviour.h for the order.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

  private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool liveEnabled_ = false;  // onEnable has run and onDisable has not since
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    explicit SceneObject(std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // --- identity ---
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    std::string path() const;  // "/Canvas/PausePanel"
    Engine* engine() const { return engine_; }

    // --- visibility ---
    bool activeSelf() const { return active_; }
    // False when it or any ancestor is hidden, or it is destroyed.
    bool activeInHierarchy() const;
    void setActive(bool on);  // runs onEnable/onDisable on the affected subtree (pre-order)
    bool destroyed() const { return destroyed_; }

    // --- tree ---
    SceneObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    SceneObject* child(int index) const;  // nullptr when out of range
    SceneObject* findChild(std::string_view name) const;
    // Relative path "A/B/C" below this object; nullptr when absent.
    SceneObject* findPath(std::string_view relative) const;
    // Moves this object under `parent` (or to the roots when null), keeping its local transform.
    // Refused (a contract violation) for an object being destroyed or into one: a child moved
    // out of a dying subtree would be left marked destroyed and never flushed.
    void setParent(SceneObject* parent);
    SceneObject& addChild(std::string name);  // created active, in the same engine

    // --- transform (local, and world through the parents) ---
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    // Setting the value it already has (bit for bit) moves nothing: an animation holding its
    // last key, or a car standing at a light, keeps the poses below it.
    void setLocalPosition(Vec3 p) {
        if (sameBits(p, localPos_)) return;
        localPos_ = p;
        moved();
    }
    void setLocalRotation(Quat q) {
        q = q.normalized();
        if (sameBits(q, localRot_)) return;
        localRot_ = q;
        moved();
    }
    // The same for a rotation that is already the result of Quat::normalized() (a kept animation
    // sample): it is not normalized a second time.
    void setLocalRotationNormalized(Quat unit) {
        if (sameBits(unit, localRot_)) return;
        localRot_ = unit;
        moved();
    }
    void setLocalScale(Vec3 s) {
        if (sameBits(s, localScale_)) return;
        localScale_ = s;
        moved();
    }
    // The world pose is kept per object and worked out again only after it or an ancestor moved.
    Vec3 position() const { return pose().pos; }
    Quat rotation() const { return pose().rot; }
    Vec3 lossyScale() const { return pose().scale; }
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    // Changes whenever this object's world transform may have changed (its own or an ancestor's
    // local transform was set, or it moved to another parent): cheaper to compare than the pose.
    // Never the same for two poses of any objects, so it is never 0 either.
    std::uint64_t transformStamp() const;

    // --- components ---
    template <class T, class... Args>
    T& add(Args&&... args);
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getInChildren() const;  // this object first, then the subtree pre-order
    Component* getByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Attaches a component made elsewhere (the scene loader); awake/onEnable follow the rules of
    // the engine the object lives in.
    Component& attach(std::unique_ptr<Component> c, const ComponentType& type);

    // Keeps this root object across scene changes (Engine::keepAlive marks the root).
    bool keepAlive() const { return keepAlive_; }
    void setKeepAlive(bool on) { keepAlive_ = on; }

  private:
    friend class Engine;
    friend class Component;
    void enableTree(bool on);

    template <class V>
    static bool sameBits(const V& a, const V& b) {
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    }
    struct Pose {
        Vec3 pos;
        Quat rot;
        Vec3 scale{1, 1, 1};
    };
    const Pose& pose() const {
        if (poseStale_) refreshPose();
        return pose_;
    }
    void refreshPose() const;
    // A stale pose stales the whole subtree below it, so one that is already stale stops the walk.
    void moved() {
        if (!poseStale_) staleSubtree();
    }
    void staleSubtree();

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    bool dying_ = false;  // in a subtree being destroyed (its onDisable hooks are running)
    bool keepAlive_ = false;
    Engine* engine_ = nullptr;  // null while dormant (built by a background load, not yet live)
    SceneObject* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPos_;
    Quat localRot_;
    Vec3 localScale_{1, 1, 1};
    // The world pose as last worked out; stale from creation until first asked for. A fresh pose
    // implies fresh poses all the way up, so a move stales everything below it in one walk.
    mutable Pose pose_;
    mutable bool poseStale_ = true;
    mutable std::uint64_t poseVersion_ = 0;  // a fresh one each time the pose is worked out
};

}  // namespace wf
