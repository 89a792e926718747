// Frame rate of the window at 1280x720 on Mesa's software renderer with two threads: a street
// of about 1,500 lit shapes seen from a driver's height, every frame timed with glFinish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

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
            o << ",\n  { \"name\": \"House" << n << "\", \"position\": [" << x << ", " << h / 2 << ", "
              << z << "], \"components\": [ { \"type\": \"Renderer\", \"shape\": \"box\", \"size\": [8, "
              << h << ", 5], \"color\": [" << 0.5 + 0.1 * (i % 4) << ", 0.35, 0.3] } ] }";
            ++n;
            if (i % 2 == 0) {
                o << ",\n  { \"name\": \"Tree" << n << "\", \"position\": [" << float(side) * 7.5f
                  << ", 2.5, " << z + 3 << "], \"components\": [ { \"type\": \"Renderer\", \"shape\": "
                     "\"sphere\", \"size\": [2.5, 3, 2.5], \"color\": [0.15, 0.45, 0.15] } ] }";
                ++n;
            } else {
                o << ",\n  { \"name\": \"Lamp" << n << "\", \"position\": [" << float(side) * 5.5f
                  << ", 2.5, " << z << "], \"components\": [ { \"type\": \"Renderer\", \"shape\": "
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

// Runs the windowed binary with `args` and reports the frame figures it prints at the end.
void measureWindow(benchmark::State& state, const fs::path& dir, const std::string& args) {
    std::string err = (dir / "stderr.txt").string();
    std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 "
                      "ASAN_OPTIONS=detect_leaks=0 '" WF_BINARY "' --data-dir '" +
                      (dir / "data").string() + "' " + args + " 2>'" + err + "' >/dev/null";
    std::string out;
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("the windowed run failed (no GL context?)");
            break;
        }
        std::ifstream in(err);
        std::stringstream s;
        s << in.rdbuf();
        out = s.str();
    }
    double mean = grab(out, R"(mean ([0-9.]+) ms)");
    double p99 = grab(out, R"(p99 ([0-9.]+) ms)");
    double longest = grab(out, R"(longest ([0-9.]+) ms)");
    double mb = grab(out, R"(peak resident ([0-9]+) MB)");
    if (mean > 0) {
        state.counters["fps"] = 1000.0 / mean;
        state.counters["fps_vs_60"] = 1000.0 / mean / 60.0;
        state.counters["frame_ms"] = mean;
        state.counters["p99_frame_ms"] = p99;
        state.counters["longest_frame_ms"] = longest;
        state.counters["budget_longest_frame_ms"] = 700;
        state.counters["peak_MB"] = mb;
        state.counters["budget_peak_MB"] = 300;
    } else if (!out.empty()) {
        state.SkipWithError(("no frame figures in: " + out.substr(0, 200)).c_str());
    }
}

void BM_WindowFrames1280x720Llvmpipe2Threads(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("wf-bench-frontend-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    writeStreet(dir / "content");
    measureWindow(state, dir, "--content '" + (dir / "content").string() + "' --frames 600");
    fs::remove_all(dir);
}
BENCHMARK(BM_WindowFrames1280x720Llvmpipe2Threads)->Unit(benchmark::kMillisecond)->Iterations(1);


// The real first level while the bus drives its road (the autopilot at the wheel), as a player
// sees it: the chase camera, the driving controls and the level's shapes.
void BM_WindowDrivingLevel1(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("wf-bench-drive-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "drive.wfs") << "frames 1\ncall gamePlay.Skip\ncall gamePlay.startEngine\n"
                                        "wait 1.2\ncall gamePlay.ok\ndrive autopilot\nwait 12\n";
    measureWindow(state, dir, "--scene GamePlay --script '" + (dir / "drive.wfs").string() + "'");
    fs::remove_all(dir);
}
BENCHMARK(BM_WindowDrivingLevel1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
