// Command-line options of the wayfare binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wf {

struct Options {
    std::string command;  // "" to play, or "prefs"
    bool help = false;
    bool version = false;
    bool headless = false;
    bool demo = false;
    std::string script;
    std::string dataDir;  // "" = the user's data directory
    std::string contentDir;
    std::string scene;  // start in this scene instead of the first of the list
    std::string clock;  // ISO local time
    std::optional<std::uint64_t> seed;
    bool offline = false;
    std::string ads = "fill";  // fill | nofill | fail
    long long frames = -1;     // stop after N frames (headless); -1 = run until quit
    bool verbose = false;
    std::string screenshot;  // window: write a PNG of the last frame here, then exit
    float renderScale =
        0.0f;                // window: share of the window the 3D pass is drawn at (0: the level's)
    bool inspector = false;  // window: the debug inspector is open from the start
    bool realTime = false;   // window: counted frames paced to the wall clock
    bool calibrate = false;  // window: counted runs lower the quality cap too (benchmarks)
    int quality = -1;        // the device's quality level before the first frame; -1 = leave it
    int level = -1;          // the chosen level (0..4) as the menu would set it; -1 = leave it
    std::string weather;     // snow | rain | sun as the menu's weather buttons set it; "" = none
};

// Parses argv; on a bad option returns nullopt and sets `error` to one line saying why.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();

}  // namespace wf
