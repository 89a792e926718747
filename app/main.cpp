// wayfare: the game's entry point: options, then the window, a headless run or a scenario.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "app/script_runner.h"
#include "platform/core/log.h"
#include "platform/store/pref_store.h"

using namespace wf;

namespace {

int printPrefs(const Options& o) {
    std::filesystem::path dir =
        o.dataDir.empty() ? PrefStore::defaultDataDir() : std::filesystem::path(o.dataDir);
    auto file = dir / PrefStore::kFileName;
    if (!std::filesystem::exists(file)) {
        std::cout << "{}\n";
        return 0;
    }
    auto store = PrefStore::open(file);
    std::cout << store->toJson() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "wayfare: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (!options->verbose) Log::setStderrLevel(LogLevel::Warn);
    if (options->command == "prefs") return printPrefs(*options);

    if (!options->headless) {
        // The window frontend is not in this build yet: say so and run the same game headless.
        std::fprintf(stderr,
                     "wayfare: the game window arrives with the frontend; running headless for "
                     "now (--headless --frames N to choose the length)\n");
        options->headless = true;
        if (options->frames < 0 && options->script.empty()) options->frames = 600;
        Log::setStderrLevel(LogLevel::Info);
    }
    if (options->demo) {
        std::fprintf(stderr, "wayfare: the autopilot demo is not available in this build yet\n");
        return 2;
    }

    GameApp app(*options);
    if (!app.init(error)) {
        std::fprintf(stderr, "wayfare: %s\n", error.c_str());
        return 2;
    }

    if (!options->script.empty()) {
        ScriptRunner runner(app.engine(), [&app] { app.frame(); });
        if (!runner.load(options->script, error)) {
            std::fprintf(stderr, "wayfare: %s\n", error.c_str());
            return 2;
        }
        int rc = runner.run();
        if (rc != 0) std::fprintf(stderr, "wayfare: script failed: %s\n", runner.failure().c_str());
        std::fprintf(stderr, "wayfare: %lld frames, longest frame %.1f ms (frame %lld)\n",
                     app.framesRun(), app.longestFrameMs(), app.longestFrameIndex());
        return rc;
    }
    return app.runHeadless();
}
