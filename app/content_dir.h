// Where the game's content lives: the folder named on the command line, else beside the binary
// (its own content/ link in a build tree, ../share/wayfare when installed), else the XDG data
// folders. A folder counts when it holds scenes/scenes.json.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wf {

struct ContentSearch {
    std::filesystem::path found;                // empty when nothing fits
    std::vector<std::filesystem::path> looked;  // every place tried, in order
};

// `given` is --content-dir's value ("" when not given); given, it is the only place tried.
// `exe` is the running binary's path (empty: /proc/self/exe).
ContentSearch findContentDir(const std::string& given, std::filesystem::path exe = {});

// One line for the player: where the game looked and how to point it elsewhere.
std::string contentNotFound(const ContentSearch& search);

}  // namespace wf
