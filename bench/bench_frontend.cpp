// Frame rate of the window at 1280x720 on Mesa's software renderer with two threads: a street
// of about 1,500 lit shapes seen from a driver's height, every frame timed with glFinish.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A long street: ground, road, houses on both sides, lamp posts and trees, as a level has.
void writeStreet(const fs::path& content) {
    fs::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "scenes.json") << R"({ "scenes": ["Street"] })";
    std::ostringstream o;
    o << R"({ "scene": "Street", "objects": [
  { "name": "Look", "components": [ { "type": "SceneLook", "fog": true, "fogDensity": 0.004 } ] },
  { "name": "Main Camera", "position": [1.5, 2.5, -5], "rotation": [4, 0, 0], "components": [
      { "type": "Camera", "farClip": 400 } ] },
  { "name": "Ground", "components": [
      { "type": "Renderer", "shape": "plane", "size": [800, 1, 1600], "color": [0.3, 0.55, 0.25] } ] },
  { "name": "Road", "position": [0, 0.02, 400], "components": [
      { "type": "Renderer", "shape": "box", "size": [9, 0.04, 1600], "color": [0.36, 0.36, 0.38] } ] })";
    int n = 0;
    for (int i = 0; n < 1500; ++i) {
        float z = float(i) * 6.0f;
        for (int side : {-1, 1}) {
            float x = float(side) * (14.0f + float((i * 7) % 5));
            float h = 4.0f + float((i * 13) % 9);
            o << ",\n  { \"name\": \"House" << n << "\", \"position\": [" << x << ", " << h / 2
              << ", " << z
              << "], \"components\": [ { \"type\": \"Renderer\", \"shape\": \"box\", \"size\": [8, "
              << h << ", 5], \"color\": [" << 0.5 + 0.1 * (i % 4) << ", 0.35, 0.3] } ] }";
            ++n;
            if (i % 2 == 0) {
                o << ",\n  { \"name\": \"Tree" << n << "\", \"position\": [" << float(side) * 7.5f
                  << ", 2.5, " << z + 3
                  << "], \"components\": [ { \"type\": \"Renderer\", \"shape\": "
                     "\"sphere\", \"size\": [2.5, 3, 2.5], \"color\": [0.15, 0.45, 0.15] } ] }";
                ++n;
            } else {
                o << ",\n  { \"name\": \"Lamp" << n << "\", \"position\": [" << float(side) * 5.5f
                  << ", 2.5, " << z
                  << "], \"components\": [ { \"type\": \"Renderer\", \"shape\": "
                     "\"cylinder\", \"size\": [0.2, 5, 0.2], \"color\": [0.3, 0.3, 0.3] } ] }";
                ++n;
            }
        }
    }
    o << "\n] }\n";
    std::ofstream(content / "scenes" / "Street.json") << o.str();
}

double grab(const std::string& text, const char* pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return -1;
    return std::stod(m[1]);
}

// How a window benchmark is run: on two cores as a small machine has them (taskset -c 0,1,
// llvmpipe with two threads), on SDL's offscreen driver or through a real X server (Xvfb), so
// that presenting the frame is measured too.
struct Run {
    bool xvfb = false;
};

bool have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string windowCommand(const fs::path& dir, const std::string& args, const Run& how) {
    std::string err = (dir / "stderr.txt").string();
    std::string pin = have("taskset") ? "taskset -c 0,1 " : "";
    std::string env = "env SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 ASAN_OPTIONS=detect_leaks=0 ";
    std::string bin = "'" WF_BINARY "' --data-dir '" + (dir / "data").string() + "' " + args;
    if (how.xvfb)
        return pin + "xvfb-run -a -s '-screen 0 1280x720x24' " + env + "SDL_VIDEODRIVER=x11 " +
               bin + " 2>'" + err + "' >/dev/null";
    return pin + env + "SDL_VIDEODRIVER=offscreen " + bin + " 2>'" + err + "' >/dev/null";
}

// Runs the windowed binary with `args` and reports the frame figures it prints at the end,
// against the budgets: mean at least 60 fps, p99 at most 25 ms, no frame over 700 ms, peak
// resident memory at most 300 MB.
// One windowed run: false (and the benchmark marked failed) when it did not run; `out` is
// what it printed on stderr, where the frame figures are.
bool runWindow(benchmark::State& state, const fs::path& dir, const std::string& args,
               const Run& how, std::string& out) {
    if (std::system(windowCommand(dir, args, how).c_str()) != 0) {
        state.SkipWithError("the windowed run failed (no GL context?)");
        return false;
    }
    std::ifstream in(dir / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

void measureWindow(benchmark::State& state, const fs::path& dir, const std::string& args,
                   const Run& how = {}) {
    if (how.xvfb && !have("xvfb-run")) {
        state.SkipWithError("xvfb-run is not installed");
        return;
    }
    std::string out;
    for (auto _ : state)
        if (!runWindow(state, dir, args, how, out)) break;
    double mean = grab(out, R"(mean ([0-9.]+) ms)");
    double p99 = grab(out, R"(p99 ([0-9.]+) ms)");
    double longest = grab(out, R"(longest ([0-9.]+) ms)");
    double mb = grab(out, R"(peak resident ([0-9]+) MB)");
    double quality = grab(out, R"(quality ([0-9]+):)");
    if (mean > 0) {
        state.counters["fps"] = 1000.0 / mean;
        state.counters["budget_fps"] = 60;
        state.counters["frame_ms"] = mean;
        state.counters["budget_frame_ms"] = 1000.0 / 60.0;
        state.counters["p99_frame_ms"] = p99;
        state.counters["budget_p99_frame_ms"] = 25;
        state.counters["longest_frame_ms"] = longest;
        state.counters["budget_longest_frame_ms"] = 700;
        state.counters["peak_MB"] = mb;
        state.counters["budget_peak_MB"] = 300;
        state.counters["quality_level"] = quality;
    } else if (!out.empty()) {
        state.SkipWithError(("no frame figures in: " + out.substr(0, 200)).c_str());
    }
}

const char* const kDrive =
    "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\n"
    "wait 1.2\ncall gamePlay.ok\ndrive autopilot\nwait 12\n";

// The level with the most to draw: the one whose scene file holds the most renderers.
int heaviestLevel() {
    int best = 0;
    size_t most = 0;
    for (int i = 0; i < 5; ++i) {
        std::ifstream in(fs::path(WF_CONTENT_DIR) / "scenes" / "gameplay" /
                         ("level" + std::to_string(i) + ".json"));
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        size_t n = 0;
        for (size_t at = text.find("\"Renderer\""); at != std::string::npos;
             at = text.find("\"Renderer\"", at + 1))
            ++n;
        if (n > most) most = n, best = i;
    }
    return best;
}

// A level driven by the autopilot as a new player sees it: at the default quality level
// (shadows on), which a machine too slow for it would lower while playing (the quality-level
// figures show what each level costs). A scripted run does not lower it, so what is measured is
// the default level itself, however loaded the machine is.
std::string driveArgs(const fs::path& dir, int level) {
    std::ofstream(dir / "drive.wfs") << kDrive;
    return "--scene GamePlay --level " + std::to_string(level) + " --script '" +
           (dir / "drive.wfs").string() + "'";
}

void driveLevel(benchmark::State& state, int level, const Run& how) {
    fs::path dir =
        fs::temp_directory_path() / ("wf-bench-drive-" + std::to_string(level) +
                                     (how.xvfb ? "-x-" : "-") + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    measureWindow(state, dir, driveArgs(dir, level), how);
    state.counters["level"] = level;
    fs::remove_all(dir);
}

void BM_WindowFrames1280x720Llvmpipe2Threads(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("wf-bench-frontend-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    writeStreet(dir / "content");
    measureWindow(state, dir, "--content '" + (dir / "content").string() + "' --frames 600");
    fs::remove_all(dir);
}
BENCHMARK(BM_WindowFrames1280x720Llvmpipe2Threads)->Unit(benchmark::kMillisecond)->Iterations(1);

// The real first level and the heaviest one while the bus drives their roads (the autopilot at
// the wheel): the chase camera, the driving controls and everything the level draws.
void BM_WindowDrivingLevel1(benchmark::State& state) {
    driveLevel(state, 0, {});
}
BENCHMARK(BM_WindowDrivingLevel1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowDrivingHeaviestLevel(benchmark::State& state) {
    driveLevel(state, heaviestLevel(), {});
}
BENCHMARK(BM_WindowDrivingHeaviestLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every level at the default quality, traffic and all: each one's mean and p99 frame against
// the same budgets as the first level's.
void BM_WindowDrivingEveryLevel(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("wf-bench-levels-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (auto _ : state) {
        for (int level = 0; level < 5; ++level) {
            fs::remove_all(dir / "data");
            std::string out, at = "level" + std::to_string(level);
            if (!runWindow(state, dir, driveArgs(dir, level), {}, out)) break;
            double mean = grab(out, R"(mean ([0-9.]+) ms)");
            double p99 = grab(out, R"(p99 ([0-9.]+) ms)");
            if (mean <= 0) {
                state.SkipWithError(("no frame figures in: " + out.substr(0, 200)).c_str());
                break;
            }
            state.counters[at + "_frame_ms"] = mean;
            state.counters["budget_" + at + "_frame_ms"] = 1000.0 / 60.0;
            state.counters[at + "_p99_frame_ms"] = p99;
            state.counters["budget_" + at + "_p99_frame_ms"] = 25;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_WindowDrivingEveryLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowDrivingLevel1Xvfb(benchmark::State& state) {
    driveLevel(state, 0, {true});
}
BENCHMARK(BM_WindowDrivingLevel1Xvfb)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every quality level's frame rate on the first level, highest to lowest: each level down
// must be cheaper than the one above (the figures say; the budget is the player's level's).
void BM_WindowQualityLevels(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("wf-bench-quality-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "drive.wfs") << "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\n"
                                        "wait 1.2\ncall gamePlay.ok\ndrive autopilot\nwait 6\n";
    for (auto _ : state) {
        for (int q = 5; q >= 0; --q) {
            std::string out;
            if (!runWindow(state, dir,
                           "--scene GamePlay --quality " + std::to_string(q) + " --script '" +
                               (dir / "drive.wfs").string() + "'",
                           {}, out))
                break;
            double mean = grab(out, R"(mean ([0-9.]+) ms)");
            if (mean > 0) state.counters["fps_quality" + std::to_string(q)] = 1000.0 / mean;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_WindowQualityLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

// The main menu as a player sees it, the whole drawn frame (its 3D backdrop, the panels, the
// UI), not only its logic.
void BM_WindowMenuFrame(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("wf-bench-menu-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    measureWindow(state, dir, "--scene MainMenu --frames 300");
    fs::remove_all(dir);
}
BENCHMARK(BM_WindowMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The gallery while a player looks at every tree in turn, a second each, the shown one turning.
void BM_WindowShowcase(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("wf-bench-showcase-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream script(dir / "gallery.wfs");
        for (const char* s : {"Acacia", "Baobab", "Birch", "Cedar", "Cypress", "Elm", "Maple",
                              "Oak", "Palm", "Pine", "Sycamore"})
            script << "click /Canvas/Species/" << s << "\nwait 1\n";
    }
    measureWindow(state, dir, "--scene Showcase --script '" + (dir / "gallery.wfs").string() + "'");
    fs::remove_all(dir);
}
BENCHMARK(BM_WindowShowcase)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
