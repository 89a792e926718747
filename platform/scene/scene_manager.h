// SceneManager: the scene list, and loads by name or list position, immediate or background.
//
// Immediate loads happen at the end of the frame that asks. Background loads parse on a worker
// thread and build objects a little each frame (progress 0..1) while the current scene runs;
// the new scene replaces the old one at the end of the frame in which it is ready. A change
// destroys every object not kept alive, and with them their sequences. A scene that fails to
// load logs one error line naming the file, pointer and reason, and the current scene stays.
#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_data.h"

namespace wf {

class Engine;

class LoadOperation {
  public:
    float progress() const { return progress_; }  // 0..1; 1 once the scene is live
    bool isDone() const { return done_; }         // live, or failed
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }
    const std::string& error() const { return error_; }

  private:
    friend class SceneManager;
    std::string name_;
    bool background_ = false;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    std::future<std::shared_ptr<SceneData>> parsing_;
    std::unique_ptr<SceneBuilder> builder_;
};

class SceneManager {
  public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // The scene list from content/scenes/scenes.json; read on first use.
    const std::vector<std::string>& sceneList();
    int indexOf(std::string_view name);  // -1 when not in the list

    std::shared_ptr<LoadOperation> loadScene(std::string_view name);  // at the end of this frame
    std::shared_ptr<LoadOperation> loadScene(int index);
    std::shared_ptr<LoadOperation> loadSceneAsync(std::string_view name);  // in the background
    std::shared_ptr<LoadOperation> loadSceneAsync(int index);

    // Loads now, outside any frame (app start, tests). Returns false after logging the error.
    bool loadNow(std::string_view name);

    const std::string& activeScene() const { return active_; }
    // The first load that failed since start ("" for none): a damaged content file, which the
    // window shows the player instead of a loading screen that never ends.
    const std::string& loadFailure() const { return firstFailure_; }
    // Progress (0..1) of the oldest background load still running, if any.
    std::optional<float> backgroundProgress() const;
    int activeIndex();
    int loadsStarted() const { return loadsStarted_; }  // scene changes asked for, in all

    // Per-frame work for background loads; budget in nodes built per frame.
    void setBuildBudget(int nodesPerFrame) { budget_ = nodesPerFrame; }
    // Lockstep (the default, for headless runs and tests): the frame after a background request
    // waits for the parse, so a scenario takes the same frames on any machine. The window turns
    // it off so that a slow parse never stalls a frame.
    void setLockstep(bool on) { lockstep_ = on; }
    void endOfFrame();
    void cancelAll();

    std::filesystem::path sceneFile(std::string_view name) const;

  private:
    std::shared_ptr<LoadOperation> request(std::string name, bool background);
    std::shared_ptr<LoadOperation> byIndex(int index, bool background);
    void fail(LoadOperation& op, const std::string& message);
    void activate(LoadOperation& op, std::vector<std::shared_ptr<SceneObject>> roots);

    Engine& engine_;
    std::vector<std::string> list_;
    bool listRead_ = false;
    std::string active_;
    std::vector<std::shared_ptr<LoadOperation>> pending_;
    int budget_ = 400;
    bool lockstep_ = true;
    int loadsStarted_ = 0;
    std::string firstFailure_;
};

}  // namespace wf
