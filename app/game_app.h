// GameApp: one run of the game: store, engine, device settings and the first scene, stepped
// frame by frame by the headless loop, the script runner or the window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/core/engine.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/pref_store.h"

namespace wf {

class GameApp {
  public:
    explicit GameApp(Options options);
    ~GameApp();

    // Opens the store, applies the options and loads the first scene of the list. On failure
    // returns false with `error` saying why in one line.
    bool init(std::string& error);

    Engine& engine() { return *engine_; }
    PrefStore& store() { return *store_; }
    const Options& options() const { return options_; }

    void frame();  // one frame of 1/60 s, timed in wall time

    // SIGTERM and SIGINT end a run as a quit would: at the end of the frame, with the store
    // closed and the folder's lock let go. Installed by main for headless runs (in a window, SDL
    // turns them into the window's own quit).
    static void stopOnTermination();
    static bool terminationRequested();
    // Frames until quit (or --frames); returns the process exit code.
    int runHeadless();

    double longestFrameMs() const { return longestMs_; }
    long long longestFrameIndex() const { return longestIndex_; }
    long long framesRun() const { return frames_; }

  private:
    Options options_;
    std::unique_ptr<DataDirLock> lock_;  // held as long as the store may write
    std::unique_ptr<PrefStore> store_;
    std::unique_ptr<Engine> engine_;
    double longestMs_ = 0;
    long long longestIndex_ = 0;
    long long frames_ = 0;
};

}  // namespace wf
