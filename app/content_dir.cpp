// Finding the content folder at start, so an installed or moved game runs from anywhere.
#include "app/content_dir.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace wf {

namespace {

// Works through candidate folders in rank order and stops at the first one holding
// scenes/scenes.json as a regular file. Each candidate is recorded before it is tested, so a
// failed search can be reported as one line naming the places tried. The error_code overloads turn
// file system errors into "not here" instead of an exception.
bool holdsContent(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "scenes" / "scenes.json", ec);
}

std::vector<std::filesystem::path> xdgDataDirs() {
    std::vector<std::filesystem::path> out;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home)
        out.emplace_back(home);
    else if (const char* h = std::getenv("HOME"); h && *h)
        out.push_back(std::filesystem::path(h) / ".local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::stringstream ss(list);
    // Empty pieces are dropped: "/a::/b" gives /a and /b, never the current directory.
    for (std::string d; std::getline(ss, d, ':');)
        if (!d.empty()) out.emplace_back(d);
    return out;
}

}  // namespace

ContentSearch findContentDir(const std::string& given, std::filesystem::path exe) {
    ContentSearch s;
    auto tryDir = [&](const std::filesystem::path& dir) {
        s.looked.push_back(dir);
        if (holdsContent(dir)) s.found = dir;
        return !s.found.empty();
    };
    if (!given.empty()) {
        tryDir(given);
        return s;
    }
    std::error_code ec;
    // If the link cannot be read the result is empty, and the search goes on with the XDG folders.
    if (exe.empty()) exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!exe.empty()) {
        std::filesystem::path bin = exe.parent_path();
        if (tryDir(bin / "content")) return s;
        // For /usr/bin/wayfare this tries /usr/share/wayfare; the ".." is folded as text, without
        // asking the disk.
        if (tryDir((bin / ".." / "share" / "wayfare").lexically_normal())) return s;
    }
    for (const auto& d : xdgDataDirs())
        if (tryDir(d / "wayfare")) return s;
    return s;
}

std::string contentNotFound(const ContentSearch& search) {
    std::string line = "no game content found (a folder with scenes/scenes.json); looked in ";
    for (size_t i = 0; i < search.looked.size(); ++i)
        line += (i ? ", " : "") + search.looked[i].string();
    return line + "; name the folder with --content-dir DIR";
}

}  // namespace wf
