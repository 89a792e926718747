// SceneManager: scene changes at frame ends, background parsing and incremental building.
#include "platform/scene/scene_manager.h"

#include <chrono>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"

namespace wf {

// Turns load requests into LoadOperation objects and carries the queued ones out in endOfFrame,
// oldest first. Caller and pending_ share each operation, so the caller can poll it while the
// queue advances it. A foreground load is parsed and built in one go there; a background one is
// parsed by std::async and then built in slices of budget_. Both end in activate, which swaps the
// scene, or in fail, and finished operations then leave pending_.
SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() {
    cancelAll();
}

const std::vector<std::string>& SceneManager::sceneList() {
    if (!listRead_) {
        // Set before the read, so an unreadable list is tried and logged once; it then stays empty
        // and requests fail as unlisted.
        listRead_ = true;
        try {
            list_ = readSceneList(engine_.options().contentDir);
        } catch (const std::exception& ex) {
            Log::error(std::string("scene list unreadable: ") + ex.what(), "scene");
        }
    }
    return list_;
}

int SceneManager::indexOf(std::string_view name) {
    auto& l = sceneList();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return int(i);
    return -1;
}

int SceneManager::activeIndex() {
    return indexOf(active_);
}

std::filesystem::path SceneManager::sceneFile(std::string_view name) const {
    return engine_.options().contentDir / "scenes" / (std::string(name) + ".json");
}

std::shared_ptr<LoadOperation> SceneManager::request(std::string name, bool background) {
    auto op = std::make_shared<LoadOperation>();
    op->name_ = name;
    op->background_ = background;
    ++loadsStarted_;
    // An unlisted name still returns an operation, already failed and never queued, so callers
    // need no null check.
    if (indexOf(name) < 0) {
        fail(*op, "scene '" + name + "' is not in the scene list");
        return op;
    }
    if (background) {
        auto file = sceneFile(name);
        auto content = engine_.options().contentDir;
        // The lambda holds its own copies of both paths and touches no manager state. An exception
        // from the parse waits in the future until get() rethrows it.
        op->parsing_ = std::async(std::launch::async, [file, content] {
            return std::make_shared<SceneData>(parseSceneFile(file, content));
        });
    }
    pending_.push_back(op);
    return op;
}

std::shared_ptr<LoadOperation> SceneManager::loadScene(std::string_view name) {
    return request(std::string(name), false);
}

std::shared_ptr<LoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
    return request(std::string(name), true);
}

std::shared_ptr<LoadOperation> SceneManager::loadScene(int index) {
    return byIndex(index, false);
}

std::shared_ptr<LoadOperation> SceneManager::loadSceneAsync(int index) {
    return byIndex(index, true);
}

std::shared_ptr<LoadOperation> SceneManager::byIndex(int index, bool background) {
    auto& l = sceneList();
    if (index >= 0 && index < int(l.size())) return request(l[size_t(index)], background);
    // Built piecewise: gcc 12 warns falsely (-Wrestrict) on short literal strings here.
    auto op = std::make_shared<LoadOperation>();
    std::string name(1, '#');
    name.append(std::to_string(index));
    op->name_ = std::move(name);
    std::string why = "no scene at list position ";
    why += std::to_string(index);
    ++loadsStarted_;
    fail(*op, why);
    return op;
}

std::optional<float> SceneManager::backgroundProgress() const {
    for (auto& op : pending_)
        if (op->background_ && !op->done_) return op->progress_;
    return std::nullopt;
}

void SceneManager::fail(LoadOperation& op, const std::string& message) {
    op.failed_ = true;
    op.done_ = true;
    op.error_ = message;
    // Later failures are logged but do not replace the first one.
    if (firstFailure_.empty()) firstFailure_ = "scene '" + op.name_ + "': " + message;
    Log::error("cannot load scene '" + op.name_ + "': " + message, "scene");
}

void SceneManager::activate(LoadOperation& op, std::vector<std::shared_ptr<SceneObject>> roots) {
    engine_.clearScene();
    // Set before adopt, so code that runs while the new objects are adopted already reads the new
    // scene's name.
    active_ = op.name_;
    engine_.adopt(std::move(roots));
    op.progress_ = 1;
    op.done_ = true;
}

bool SceneManager::loadNow(std::string_view name) {
    auto op = loadScene(name);
    if (op->isDone()) return !op->failed();
    endOfFrame();
    return !op->failed();
}

void SceneManager::endOfFrame() {
    // Work on a copy: activating a scene runs awake/onEnable, which may ask for another load.
    auto ops = pending_;
    for (auto& op : ops) {
        if (op->done_) continue;
        if (!op->background_) {
            try {
                auto data = std::make_shared<SceneData>(
                    parseSceneFile(sceneFile(op->name_), engine_.options().contentDir));
                // Parsing and building both finish before activate clears anything, so a throw
                // from either leaves the current scene in place.
                SceneBuilder builder(data);
                while (!builder.step(1 << 30)) {
                }
                activate(*op, builder.takeRoots());
            } catch (const std::exception& ex) {
                fail(*op, ex.what());
            }
            continue;
        }
        if (!op->builder_) {
            // Lockstep skips this poll and lets get() below block until the worker is done.
            if (!lockstep_ &&
                op->parsing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                op->progress_ = 0.05f;
                break;  // background loads complete in the order they were asked for
            }
            try {
                // get() empties the future, so it may run only once; builder_ being set keeps
                // later frames out of this branch.
                op->builder_ = std::make_unique<SceneBuilder>(op->parsing_.get());
            } catch (const std::exception& ex) {
                fail(*op, ex.what());
                continue;
            }
        }
        bool finished = op->builder_->step(budget_);
        // A half-built scene shows 0.1 + 0.85 * 0.5 = 0.525 and a fully built one 0.95; activate
        // sets the final 1.
        op->progress_ = 0.1f + 0.85f * op->builder_->progress();
        if (!finished) break;
        activate(*op, op->builder_->takeRoots());
        // The caller may hold the operation long after the load, so the builder is released here.
        op->builder_.reset();
        break;  // one scene change per frame
    }
    // Filters pending_ itself, not the copy, so loads requested during activation stay queued for
    // the next call.
    std::erase_if(pending_, [](const auto& op) { return op->done_; });
}

void SceneManager::cancelAll() {
    for (auto& op : pending_) {
        // Foreground loads and parses already collected have no valid future. For the rest get()
        // waits for the worker, and a parse error is dropped because nobody needs the result.
        if (op->parsing_.valid()) {
            try {
                op->parsing_.get();
            } catch (...) {
            }
        }
    }
    pending_.clear();
}

}  // namespace wf
