// Menu benchmarks: one frame of the real menu scene, where the seven-day rewards count down and
// refresh the balance texts every frame. The goal is at most 0.1 ms of logic per frame.
#include <benchmark/benchmark.h>

#include "game/level/saved_keys.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"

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
    if (!e.scenes().loadNow("MainMenu")) state.SkipWithError("MainMenu does not load");
    e.frame();
    for (auto _ : state) e.frame();
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
