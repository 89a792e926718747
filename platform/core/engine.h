// Engine: owns the live object tree, the clock, sequences and modules, and runs frames.
//
// One frame: clock advance; start() of behaviours that became active; fixedUpdate and module
// fixed steps (0..n, game time); update; sequences; delayed calls; lateUpdate; module frame ends;
// then, between frames, queued destroys and scene swaps. The tree only changes shape at the end
// of the frame, so no walk ever meets a freed object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/clock.h"
#include "platform/core/scheduler.h"

namespace wf {

class PrefStore;
class SceneManager;
class Device;

// A subsystem that the engine steps (physics, audio, UI input, ...). All hooks are optional.
class EngineModule {
  public:
    virtual ~EngineModule() = default;
    virtual void fixedStep(double /*dt*/) {}
    virtual void frameEnd() {}
    virtual void objectDestroyed(SceneObject& /*obj*/) {}
};

struct EngineOptions {
    std::filesystem::path contentDir;  // holds scenes/, sounds/, sprites/
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- frames ---
    void frame(double realSeconds = GameClock::kDefaultFrameStep);
    GameClock& clock() { return clock_; }
    const GameClock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }

    // --- objects ---
    // A new live root object in the current scene (or under `parent`).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Marks the subtree destroyed at once (it reads as absent, onDisable runs and its sequences
    // end); onDestroy runs and memory goes at the end of the frame, or at flush().
    void destroy(SceneObject& obj);
    // Runs queued destroys now; for callers between frames (the script runner, tests). Never call
    // it from inside a component.
    void flush();
    void keepAlive(SceneObject& root);               // survives scene changes
    SceneObject* find(std::string_view path) const;  // "/Canvas/PausePanel"
    std::vector<SceneObject*> roots() const;
    // Every live object, pre-order, roots in order.
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;
    // Every object active in the hierarchy, pre-order: a hidden object's subtree is passed over
    // whole (most of a scene sleeps in hidden levels and panels), not visited and asked.
    template <class Fn>
    void forEachActiveObject(Fn&& fn) const {
        for (size_t i = 0; i < roots_.size(); ++i) walkActive(*roots_[i], fn);
    }
    // Changes whenever objects or components come, go or change parents: a list drawn from a
    // walk of the tree stays good while this stands (objects showing or hiding do not change it).
    std::uint64_t structureStamp() const { return structure_; }
    template <class T>
    T* findComponent() const;  // the first live, active-or-not component of type T
    Component* findComponent(std::string_view typeName) const;

    // Makes a dormant tree (built off-line by the scene loader) live: attaches the roots and runs
    // awake/onEnable in pre-order, each component after its object's parents.
    void adopt(std::vector<std::shared_ptr<SceneObject>> roots);
    // Destroys every root that is not kept alive; runs the destroy flush at once.
    void clearScene();

    // --- app state ---
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return appPaused_; }

    // --- services ---
    const EngineOptions& options() const { return options_; }
    PrefStore& prefs();  // an in-memory store until setPrefs
    void setPrefs(PrefStore* store);
    SceneManager& scenes() { return *scenes_; }
    Device& device() { return *device_; }

    template <class M>
    M& addModule(std::unique_ptr<M> m) {
        M& ref = *m;
        modules_.emplace_back(typeid(M), std::move(m));
        return ref;
    }
    template <class M>
    M* module() const {
        for (auto& [t, m] : modules_)
            if (t == typeid(M)) return static_cast<M*>(m.get());
        return nullptr;
    }

    // Runs a hook or handler, turning an escaping exception into one error line.
    static void guarded(const Component& c, const char* what, const std::function<void()>& fn);

  private:
    template <class Fn>
    static void walkActive(SceneObject& o, Fn& fn) {
        if (o.destroyed() || !o.activeSelf()) return;
        fn(o);
        const auto& children = o.children();
        for (size_t i = 0; i < children.size(); ++i) walkActive(*children[i], fn);
    }
    friend class SceneObject;
    friend class Component;
    friend class Behaviour;

    void attachLive(Component& c);
    void refreshEnabled(Component& c);
    void goLive(SceneObject& obj);
    void flushDestroys();
    void destroyNow(SceneObject& obj);
    void forEachBehaviour(const std::function<void(Behaviour&)>& fn);
    // One pass of a per-frame hook over the behaviours whose type has it, in creation order.
    template <class Fn>
    void runPass(std::vector<Behaviour*>& list, Fn&& fn);
    void startNew();

    EngineOptions options_;
    GameClock clock_;
    Scheduler scheduler_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    // Bumped whenever the tree's objects or components change; findComponent by name keeps
    // its answers while it stands (scenarios ask for the same component every frame).
    std::uint64_t structure_ = 0;
    mutable std::map<std::string, std::pair<std::uint64_t, Component*>, std::less<>> foundByType_;
    std::vector<Behaviour*> behaviours_;  // every registered behaviour, in creation order
    // The same order, only those whose type has the hook (most have none but start).
    std::vector<Behaviour*> fixedUpdaters_, updaters_, lateUpdaters_;
    // Enabled since the last start pass and not started yet: a heap on creation order, so a
    // frame's starts run in the order the behaviours were made whatever order they woke in.
    std::vector<Behaviour*> pendingStart_;
    std::uint64_t nextSerial_ = 1;
    std::vector<std::weak_ptr<SceneObject>> pendingDestroy_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineModule>>> modules_;
    std::unique_ptr<PrefStore> ownPrefs_;
    PrefStore* prefs_ = nullptr;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Device> device_;
    bool appPaused_ = false;
    bool inFrame_ = false;   // between the clock's advance and the end-of-frame flush
    bool flushing_ = false;  // running queued destroys (onDestroy hooks)
};

template <class T>
T* Engine::findComponent() const {
    T* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (!found) found = o.get<T>();
    });
    return found;
}

}  // namespace wf
