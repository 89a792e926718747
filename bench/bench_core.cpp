// Engine-core benchmarks: a frame with many waiting sequences; scene loading; a headless run's
// peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"

namespace wf {
namespace {

// Gives the waiting sequences an owner and has no fields to describe.
struct Idle : Behaviour {
    static constexpr const char* kTypeName = "Idle";
    static void describe(Describe<Idle>&) {}
};

// Loops without end, so a sequence that does wake up goes straight back to waiting and the count
// stays the same.
Sequence longWait() {
    for (;;) co_await wait(3600);
}

// One frame while 10,000 sequences wait (none due): the cost every frame pays for them.
void BM_FrameWith10kWaitingSequences(benchmark::State& state) {
    Engine e;
    auto& idle = e.createObject("Holder").add<Idle>();
    // Setup stays outside the timed loop, so starting the sequences isn't measured.
    for (int i = 0; i < 10000; ++i) idle.startSequence("wait", longWait());
    for (auto _ : state) e.frame();
    state.counters["sequences"] = double(e.scheduler().count());
}
BENCHMARK(BM_FrameWith10kWaitingSequences)->Unit(benchmark::kMicrosecond);

std::filesystem::path contentDir() {
    return WF_CONTENT_DIR;
}

void BM_ParseGamePlayScene(benchmark::State& state) {
    // Registration comes before parsing and outside the timing.
    registerGameComponents();
    auto file = contentDir() / "scenes" / "GamePlay.json";
    for (auto _ : state) benchmark::DoNotOptimize(parseSceneFile(file, contentDir()));
}
BENCHMARK(BM_ParseGamePlayScene)->Unit(benchmark::kMicrosecond);

void BM_LoadGamePlaySceneLive(benchmark::State& state) {
    registerGameComponents();
    // Keeps log output below errors off stderr, where writing it would add to the measured time.
    Log::setStderrLevel(LogLevel::Error);
    // One engine serves all iterations, so from the second on, a load also has to replace the
    // scene left by the one before.
    Engine e(EngineOptions{contentDir()});
    for (auto _ : state) {
        if (!e.scenes().loadNow("GamePlay")) state.SkipWithError("GamePlay does not load");
    }
}
BENCHMARK(BM_LoadGamePlaySceneLive)->Unit(benchmark::kMicrosecond);

// The real binary, headless in the GamePlay scene for 10 s of frames: its peak resident memory.
void BM_HeadlessGamePlayPeakMemory(benchmark::State& state) {
    double peakMB = 0;
    for (auto _ : state) {
        // A writable array, because mkdtemp replaces the X's in place; `dir` is then the real
        // path.
        char dir[] = "/tmp/wf-bench-XXXXXX";
        if (!mkdtemp(dir)) {
            state.SkipWithError("no temp dir");
            return;
        }
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", 1);
            dup2(null, 2);
            // execl returns only when it fails. _exit then ends the child without running the exit
            // handlers copied from the benchmark, and 127 makes the status check below fail.
            execl(WF_BINARY, WF_BINARY, "--headless", "--scene", "GamePlay", "--frames", "600",
                  "--data-dir", dir, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage ru{};
        // wait4 gives the usage of this one child, so the benchmark's own memory doesn't count.
        wait4(pid, &status, 0, &ru);
        // Removed before the status check, so a failed run leaves no directory behind either.
        std::filesystem::remove_all(dir);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the headless run failed");
            return;
        }
        // Linux reports ru_maxrss in kilobytes: 81920 becomes 80 MB.
        peakMB = double(ru.ru_maxrss) / 1024.0;
    }
    state.counters["peak_MB"] = peakMB;
    // Printed beside the measured peak for comparison; going over it doesn't fail the benchmark.
    state.counters["budget_peak_MB"] = 100;
}
BENCHMARK(BM_HeadlessGamePlayPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace wf
