// Engine: the frame loop, object lifecycle dispatch and deferred destruction.
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/contract.h"
#include "platform/core/describe.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"

namespace wf {

namespace {
// The heap's order: the earliest made on top.
bool madeLater(const Behaviour* a, const Behaviour* b) {
    // The standard heap calls keep the greatest element on top, so comparing with > turns the
    // order round: of serials 7, 3 and 5, the one popped first is 3.
    return a->serial() > b->serial();
}
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), scheduler_(clock_), device_(std::make_unique<Device>()) {
    // Built in the body, after the initialiser list, because it is handed a reference to this
    // engine.
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    scenes_->cancelAll();
    scheduler_.stopAll();
    // With the flag cleared on each root, clearScene takes the kept ones too. Modules go last
    // because destroyNow still reports objects to them.
    for (auto& r : roots_) r->keepAlive_ = false;
    clearScene();
    modules_.clear();
}

// The caller carries on after a caught exception. State flags are set before the hook runs, so a
// component whose awake() throws still counts as awoken and is not woken again.
void Engine::guarded(const Component& c, const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& ex) {
        Log::error(c.typeName() + "." + what + " on " + c.object().path() + " failed: " + ex.what(),
                   "core");
    }
}

PrefStore& Engine::prefs() {
    if (!prefs_) {
        ownPrefs_ = PrefStore::openInMemory();
        prefs_ = ownPrefs_.get();
    }
    return *prefs_;
}

// The engine keeps a plain pointer and does not own the store, so the store must outlive its use
// here. After a null, the next prefs() call opens a new in-memory store.
void Engine::setPrefs(PrefStore* store) {
    prefs_ = store;
}

// The parent's child list, or roots_, holds the owning pointer, while parent_ is a plain back
// pointer. The returned reference is therefore good only until the object's destroy is flushed.
SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    auto obj = std::make_shared<SceneObject>(std::move(name));
    obj->engine_ = this;
    ++structure_;
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
    } else {
        roots_.push_back(obj);
    }
    return *obj;
}

// Safe to repeat on an attached component: registration and awake each have their own flag, so a
// second call only brings the enabled state up to date.
void Engine::attachLive(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && !b->registered_) {
        b->registered_ = true;
        behaviours_.push_back(b);
        // Without type data every hook bit counts as set, so the behaviour joins all three lists.
        // destroyNow works out the same mask and must stay in step with this, or a list would keep
        // a pointer to a freed behaviour.
        unsigned hooks = c.type_ ? c.type_->hooks : ~0u;
        if (hooks & ComponentType::kFixedHook) fixedUpdaters_.push_back(b);
        if (hooks & ComponentType::kUpdateHook) updaters_.push_back(b);
        if (hooks & ComponentType::kLateHook) lateUpdaters_.push_back(b);
        b->serial_ = nextSerial_++;
    }
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(c, "awake", [&] { c.awake(); });
    }
    // Comes after awake(), so a component's first onEnable finds it already awake.
    refreshEnabled(c);
}

// Acts only on a change of the combined state. A component enabled under a hidden parent has want
// == false, so it gets no onEnable until the hierarchy shows. The new state is stored before the
// hook, so a nested call with the same result returns at once.
void Engine::refreshEnabled(Component& c) {
    bool want = c.enabled_ && c.object_->activeInHierarchy();
    if (want == c.liveEnabled_) return;
    c.liveEnabled_ = want;
    if (want) {
        if (auto* b = dynamic_cast<Behaviour*>(&c); b && b->registered_ && !b->started_) {
            // Disabling leaves the heap entry in place, so a behaviour switched off and on again
            // before its start must not be queued twice.
            if (!b->queued_) {
                b->queued_ = true;
                pendingStart_.push_back(b);
                std::push_heap(pendingStart_.begin(), pendingStart_.end(), madeLater);
            }
        }
        guarded(c, "onEnable", [&] { c.onEnable(); });
    } else {
        if (auto* b = dynamic_cast<Behaviour*>(&c)) scheduler_.stopOwner(*b);
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
}

void Engine::goLive(SceneObject& obj) {
    obj.engine_ = this;
    // Indexes with the size read afresh, because awake() may add components or children, which can
    // move the vector's storage.
    for (size_t i = 0; i < obj.components_.size(); ++i) attachLive(*obj.components_[i]);
    for (size_t i = 0; i < obj.children_.size(); ++i) {
        auto keep = obj.children_[i];
        goLive(*keep);
    }
}

void Engine::adopt(std::vector<std::shared_ptr<SceneObject>> roots) {
    ++structure_;
    for (auto& r : roots) {
        r->parent_ = nullptr;
        r->moved();
        roots_.push_back(r);
    }
    // A second pass, so that awake() hooks in the first root can already find the last one.
    for (auto& r : roots) goLive(*r);
}

void Engine::keepAlive(SceneObject& root) {
    // clearScene looks at the flag on roots alone, so a call on a nested object has to climb to
    // its top ancestor.
    SceneObject* r = &root;
    while (r->parent_) r = r->parent_;
    r->keepAlive_ = true;
}

void Engine::destroy(SceneObject& obj) {
    // A repeated call is ignored, as is one made by an onDisable hook on an object in the same
    // dying subtree. A child destroyed before its parent is simply queued ahead of it.
    if (obj.destroyed_ || obj.dying_) return;
    // The whole subtree is dying from here on: its hooks may not move objects in or out of it.
    std::function<void(SceneObject&)> dying = [&](SceneObject& o) {
        o.dying_ = true;
        for (auto& c : o.children_) dying(*c);
    };
    dying(obj);
    // Disable first (while the flags still say active), then mark the subtree.
    std::function<void(SceneObject&)> disable = [&](SceneObject& o) {
        for (auto& c : o.components_) {
            if (c->liveEnabled_) {
                // Cleared by hand, not through refreshEnabled, which would still find the
                // component enabled and active and do nothing.
                c->liveEnabled_ = false;
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) scheduler_.stopOwner(*b);
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
        }
        for (size_t i = 0; i < o.children_.size(); ++i) disable(*o.children_[i]);
    };
    disable(obj);
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.destroyed_ = true;
        for (auto& c : o.children_) mark(*c);
    };
    mark(obj);
    ++structure_;
    // A weak pointer, so an entry whose object has already gone by the time of the flush is
    // skipped.
    pendingDestroy_.push_back(obj.weak_from_this());
}

// Works from the leaves up: children are finished before their parent's own components, the
// reverse of goLive.
void Engine::destroyNow(SceneObject& obj) {
    // Indexes, not iterators: an onDestroy hook may still add a child or a component here.
    for (size_t i = 0; i < obj.children_.size(); ++i) {
        auto keep = obj.children_[i];
        destroyNow(*keep);
    }
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            scheduler_.stopOwner(*b);
            scheduler_.cancelInvoke(*b, "");
            b->registered_ = false;
            // These lists hold plain pointers, so each entry must go before the memory does.
            // Erasing also shifts later entries down, which would make an index walk skip one;
            // frame() therefore flushes only after its passes.
            std::erase(behaviours_, b);
            unsigned hooks = c->type_ ? c->type_->hooks : ~0u;
            if (hooks & ComponentType::kFixedHook) std::erase(fixedUpdaters_, b);
            if (hooks & ComponentType::kUpdateHook) std::erase(updaters_, b);
            if (hooks & ComponentType::kLateHook) std::erase(lateUpdaters_, b);
            if (b->queued_) {
                std::erase(pendingStart_, b);
                // Erasing from the middle can break the heap order that push_heap and pop_heap
                // rely on, so it is rebuilt.
                std::make_heap(pendingStart_.begin(), pendingStart_.end(), madeLater);
            }
        }
        // A component that was never woken gets no onDestroy.
        if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    }
    for (auto& [t, m] : modules_) m->objectDestroyed(obj);
}

void Engine::flush() {
    // A flush inside a frame would free objects that the frame's walks still hold.
    if (!WF_EXPECTS(!inFrame_ && !flushing_, "Engine::flush() called during a frame or a flush"))
        return;
    flushDestroys();
}

void Engine::flushDestroys() {
    if (flushing_) return;  // a hook's destroy joins the batch being flushed
    flushing_ = true;
    // The batch is moved out because onDestroy hooks may queue more destroys while it is walked.
    // The loop repeats until a round adds none.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& w : batch) {
            // This shared pointer keeps the object alive after it leaves its parent's list, so the
            // lines below can still touch it.
            auto obj = w.lock();
            if (!obj) continue;
            destroyNow(*obj);
            if (obj->parent_)
                std::erase(obj->parent_->children_, obj);
            else
                std::erase(roots_, obj);
            obj->parent_ = nullptr;
            obj->moved();
        }
    }
    flushing_ = false;
}

void Engine::clearScene() {
    // A copy, because hooks run by destroy() may change roots_. It also shares ownership, so these
    // objects' memory goes when this function returns.
    std::vector<std::shared_ptr<SceneObject>> doomed;
    for (auto& r : roots_)
        if (!r->keepAlive_) doomed.push_back(r);
    for (auto& r : doomed) destroy(*r);
    flushDestroys();
}

// For "/Canvas/PausePanel" the root name is "Canvas" and the rest is "PausePanel". Roots may share
// a name: if the rest is not found under one, the next is tried.
SceneObject* Engine::find(std::string_view path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->destroyed_ || r->name_ != root) continue;
        if (slash == std::string_view::npos) return r.get();
        if (SceneObject* o = r->findPath(path.substr(slash + 1))) {
            if (o != r.get()) return o;
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::roots() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_)
        if (!r->destroyed_) out.push_back(r.get());
    return out;
}

namespace {
void walkLive(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    if (o.destroyed()) return;
    fn(o);
    const auto& children = o.children();
    for (size_t i = 0; i < children.size(); ++i) walkLive(*children[i], fn);
}
}  // namespace

void Engine::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    for (size_t i = 0; i < roots_.size(); ++i) walkLive(*roots_[i], fn);
}

Component* Engine::findComponent(std::string_view typeName) const {
    // An answer counts only while its stamp equals structure_. One stored at 41 is ignored once
    // createObject() makes it 42, so a stale pointer is never returned. A null result is kept in
    // the same way.
    if (auto it = foundByType_.find(typeName);
        it != foundByType_.end() && it->second.first == structure_)
        return it->second.second;
    Component* found = nullptr;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (found || o.destroyed_) return;
        found = o.getByTypeName(typeName);
        for (size_t i = 0; !found && i < o.children_.size(); ++i) walk(*o.children_[i]);
    };
    for (size_t i = 0; !found && i < roots_.size(); ++i) walk(*roots_[i]);
    foundByType_[std::string(typeName)] = {structure_, found};
    return found;
}

void Engine::forEachBehaviour(const std::function<void(Behaviour&)>& fn) {
    size_t n = behaviours_.size();  // behaviours added during the walk wait for the next pass
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        // started_ is not asked for here, unlike in runPass, so a pause also reaches enabled
        // behaviours still waiting for start().
        if (b->liveEnabled_ && !b->object_->destroyed_) fn(*b);
    }
}

template <class Fn>
void Engine::runPass(std::vector<Behaviour*>& list, Fn&& fn) {
    size_t n = list.size();  // behaviours added during the pass wait for the next one
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        // Flags are read just before each call, so a behaviour disabled or destroyed earlier in
        // the pass is skipped. One made during update() has not started, so it gets no
        // lateUpdate() in that frame.
        if (b->liveEnabled_ && b->started_ && !b->object_->destroyed_) fn(*b);
    }
}

void Engine::startNew() {
    // As one walk through the behaviours in creation order: one enabled during the pass starts
    // in it only if the walk has not passed it yet, and ones made during it wait for the next.
    const std::uint64_t limit = nextSerial_;
    std::uint64_t passed = 0;
    std::vector<Behaviour*> later;
    while (!pendingStart_.empty()) {
        std::pop_heap(pendingStart_.begin(), pendingStart_.end(), madeLater);
        Behaviour* b = pendingStart_.back();
        pendingStart_.pop_back();
        // Say 3, 5 and 8 are queued and limit is 9. If starting 5 enables 4 and 7 and makes 9,
        // then 7 runs before 8, while 4 and 9 wait. They are set aside, since 4 put straight back
        // would be popped again without end.
        if (b->serial_ >= limit || b->serial_ <= passed) {
            later.push_back(b);
            continue;
        }
        passed = b->serial_;
        b->queued_ = false;
        // A behaviour disabled before its turn is dropped with queued_ cleared, so enabling it
        // later queues it again.
        if (b->started_ || !b->liveEnabled_ || b->object_->destroyed_) continue;
        b->started_ = true;
        guarded(*b, "start", [&] { b->start(); });
    }
    for (Behaviour* b : later) {
        pendingStart_.push_back(b);
        std::push_heap(pendingStart_.begin(), pendingStart_.end(), madeLater);
    }
}

void Engine::frame(double realSeconds) {
    if (!WF_EXPECTS(!inFrame_ && !flushing_, "Engine::frame() called from inside a frame")) return;
    inFrame_ = true;
    clock_.advanceFrame(realSeconds);
    device_->tickFrame(clock_.realDeltaTime());

    startNew();
    // Two due steps run as fixedUpdate, modules, fixedUpdate, modules; with none due, the frame
    // goes straight to update.
    for (int steps = clock_.takeFixedSteps(); steps > 0; --steps) {
        runPass(fixedUpdaters_,
                [](Behaviour& b) { guarded(b, "fixedUpdate", [&] { b.fixedUpdate(); }); });
        double dt = clock_.fixedStep();
        for (auto& [t, m] : modules_) m->fixedStep(dt);
    }
    runPass(updaters_, [](Behaviour& b) { guarded(b, "update", [&] { b.update(); }); });
    scheduler_.resumeDue();
    scheduler_.runDueInvokes();
    runPass(lateUpdaters_, [](Behaviour& b) { guarded(b, "lateUpdate", [&] { b.lateUpdate(); }); });
    for (auto& [t, m] : modules_) m->frameEnd();
    // A store that stopped saving (full disk, read-only folder) tries its file again now and then.
    if (prefs_) prefs_->maintain();
    inFrame_ = false;

    // The first flush clears what the frame destroyed before the scene manager runs; the second
    // takes whatever its work queued.
    flushDestroys();
    scenes_->endOfFrame();
    flushDestroys();
}

void Engine::setApplicationPaused(bool paused) {
    if (paused == appPaused_) return;
    // Set before the hooks run, so applicationPaused() already gives them the new value.
    appPaused_ = paused;
    forEachBehaviour([paused](Behaviour& b) {
        guarded(b, "onApplicationPause", [&] { b.onApplicationPause(paused); });
    });
}

// --- Behaviour entry points that need the engine ---

SequenceId Behaviour::startSequence(std::string name, Sequence seq) {
    if (!isActiveAndEnabled() || !object().engine()) {
        Log::error("sequence '" + name + "' not started: " + typeName() + " on " + object().path() +
                       " is inactive",
                   "core");
        // Callers must take 0 to mean that nothing was started.
        return 0;
    }
    return engine().scheduler_.start(*this, std::move(name), std::move(seq));
}
void Behaviour::stopSequence(SequenceId id) {
    engine().scheduler_.stop(id);
}
void Behaviour::stopAllSequences() {
    engine().scheduler_.stopOwner(*this);
}
int Behaviour::runningSequences() const {
    return engine().scheduler_.count(*this);
}

void Behaviour::invoke(std::string_view handler, double delay) {
    // The last argument is the repeat interval; 0 here marks a single call.
    engine().scheduler_.invoke(*this, handler, delay, 0);
}
void Behaviour::invokeRepeating(std::string_view handler, double delay, double interval) {
    engine().scheduler_.invoke(*this, handler, delay, interval);
}
void Behaviour::cancelInvoke(std::string_view handler) {
    engine().scheduler_.cancelInvoke(*this, handler);
}
void Behaviour::cancelInvoke() {
    engine().scheduler_.cancelInvoke(*this, "");
}
bool Behaviour::isInvoking(std::string_view handler) const {
    return engine().scheduler_.isInvoking(*this, handler);
}

}  // namespace wf
