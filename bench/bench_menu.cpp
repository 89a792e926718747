// Menu benchmarks: one frame of the real menu scene, where the seven-day rewards count down and
// refresh the balance texts every frame and the garage button pulses. The goal is at most 0.1 ms
// of logic per frame; "logic_ms" reads against that budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "game/level/saved_keys.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/ui/ui.h"

namespace wf {
namespace {

void BM_MainMenuFrame(benchmark::State& state) {
    registerGameComponents();
    Log::setStderrLevel(LogLevel::Error);
    Engine e(EngineOptions{WF_CONTENT_DIR});
    // A returning player half-way through the calendar, so a countdown is running.
    e.prefs().setString(keys::UserName, "Bench");
    e.prefs().setString(keys::CompanyName, "Bench Lines");
    e.prefs().setInt(keys::SelectedIndex, 0);
    e.prefs().setInt(keys::CurrentDay, 3);
    e.prefs().setInt(keys::sco, 4200);
    auto now = *parseIsoLocal("2026-03-10T12:00:00");
    e.prefs().setString(keys::LastClaimTime, formatIsoLocal(now));
    e.device().setClock(now);
    if (!e.scenes().loadNow("MainMenu")) {
        state.SkipWithError("MainMenu does not load");
        return;
    }
    e.frame();
    SceneObject* label = e.find("/Canvas/RewardsPanel/Day4/Label");
    Text* countdown = label ? label->get<Text>() : nullptr;
    if (!countdown) {
        state.SkipWithError("the menu has no countdown label for day 4");
        return;
    }
    std::string before = countdown->text;

    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) e.frame();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    // A frame that did no work would read fast too: the countdown must have moved.
    if (state.iterations() >= 120 && countdown->text == before)
        state.SkipWithError(("the countdown stood still at '" + before + "'").c_str());
    state.counters["logic_ms"] = ms / double(state.iterations());
    state.counters["budget_logic_ms"] = 0.1;
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
