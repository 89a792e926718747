// The five-level playthrough: the demo's autopilot drives every level from a fresh store through
// its stops to the finish and on to the next, headless, as fast as the machine allows. The
// goal is at least 200 times faster than real time; "realtime_x" reads against that.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "app/script_runner.h"
#include "game/level/process_state.h"
#include "game/level/saved_keys.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"

namespace wf {
namespace {

void BM_FiveLevelPlaythrough(benchmark::State& state) {
    registerGameComponents();
    Log::setStderrLevel(LogLevel::Error);
    std::ifstream in(std::string(WF_CONTENT_DIR) + "/demo/autopilot.wfs");
    std::stringstream demo;
    demo << in.rdbuf();
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        resetProcessState();
        Engine e(EngineOptions{WF_CONTENT_DIR});  // its own in-memory store: a fresh start
        if (!e.scenes().loadNow("GamePlay")) {
            state.SkipWithError("GamePlay does not load");
            return;
        }
        ScriptRunner r(e);
        std::ostringstream out;
        r.setOutput(out);
        std::string err;
        if (!r.loadText(demo.str(), "autopilot.wfs", err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        double before = e.clock().time();
        auto t0 = std::chrono::steady_clock::now();
        int rc = r.run();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameSeconds += e.clock().time() - before;
        // A run that did not finish every level would read fast too.
        bool all = e.prefs().getInt(keys::Total_Cash) == 2500;
        for (int n = 0; n < keys::kLevelCount; ++n)
            all = all && e.prefs().getInt(keys::levels(n)) == 1;
        if (rc != 0 || !all) {
            state.SkipWithError(
                ("the playthrough did not finish every level: " + r.failure()).c_str());
            return;
        }
    }
    state.counters["realtime_x"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["budget_realtime_x"] = 200;
    state.counters["game_s"] = gameSeconds / double(state.iterations());
}
BENCHMARK(BM_FiveLevelPlaythrough)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace wf
