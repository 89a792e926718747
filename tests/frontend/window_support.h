// Window test support: runs the real binary in a window on SDL's offscreen driver (real GL
// through EGL) and reads its screenshots for colour statistics.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace wf_window_test {

namespace fs = std::filesystem;

// The window tests' own content folder (scenes, models and sprites made for them).
inline const std::string kTestContent =
    "--content '" + std::string(WF_TEST_DIR) + "/frontend/content'";

struct Outcome {
    int rc = -1;
    std::string err;
};

inline fs::path scratch(const std::string& name) {
    fs::path d =
        fs::temp_directory_path() / ("wf-window-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Mesa leaks at exit by design, so leak checks stay off for the windowed binary only.
inline Outcome runWindowed(const fs::path& dir, const std::string& args,
                           const std::string& env = "") {
    fs::path err = dir / "stderr.txt";
    std::string cmd =
        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
        "LP_NUM_THREADS=2 " +
        env + " '" + std::string(WF_BINARY) + "' --data-dir '" + (dir / "data").string() + "' " +
        args + " 2>'" + err.string() + "' >/dev/null";
    Outcome r;
    int status = std::system(cmd.c_str());
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readFile(err);
    return r;
}

// Exit code 3 is "no window could be made"; only then is there nothing to test.
#define SKIP_WITHOUT_GL(run) \
    if ((run).rc == 3) GTEST_SKIP() << "no GL context on this machine: " << (run).err

struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    bool load(const fs::path& file) {
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
        if (!data) return false;
        px.assign(data, data + size_t(w) * size_t(h) * 3);
        stbi_image_free(data);
        return true;
    }
    const unsigned char* at(int x, int y) const {
        return &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
    }
    // Share of the pixels in a box (fractions of the image) within `tol` of a colour.
    double share(int r, int g, int b, double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 1,
                 int tol = 24) const {
        long hits = 0, all = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                const unsigned char* p = at(x, y);
                ++all;
                if (std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol &&
                    std::abs(p[2] - b) <= tol)
                    ++hits;
            }
        return all ? double(hits) / double(all) : 0;
    }
    // Share of the pixels in a box (fractions of the image) for which `pred(r, g, b)` holds.
    template <class Pred>
    double shareWhere(Pred pred, double x0, double y0, double x1, double y1) const {
        long hits = 0, all = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                const unsigned char* p = at(x, y);
                ++all;
                if (pred(int(p[0]), int(p[1]), int(p[2]))) ++hits;
            }
        return all ? double(hits) / double(all) : 0;
    }
    // Distinct colours in a box, each channel cut to 4 bits: flat shading gives few.
    int distinctColours(double x0, double y0, double x1, double y1) const {
        std::set<int> seen;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                const unsigned char* p = at(x, y);
                seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
        return int(seen.size());
    }
    // Share of pixels in a box whose brightness differs from the pixel right of or below them
    // by more than `step`: edges of texture, parts and light.
    double edgeShare(double x0, double y0, double x1, double y1, int step = 24) const {
        long hits = 0, all = 0;
        auto lum = [&](int x, int y) {
            const unsigned char* p = at(x, y);
            return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
        };
        for (int y = int(y0 * h); y + 1 < int(y1 * h); ++y)
            for (int x = int(x0 * w); x + 1 < int(x1 * w); ++x) {
                ++all;
                int l = lum(x, y);
                if (std::abs(l - lum(x + 1, y)) > step || std::abs(l - lum(x, y + 1)) > step)
                    ++hits;
            }
        return all ? double(hits) / double(all) : 0;
    }
    double meanBrightness(double x0, double y0, double x1, double y1) const {
        double sum = 0;
        long all = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                const unsigned char* p = at(x, y);
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++all;
            }
        return all ? sum / double(all) : 0;
    }
    // Share of pixels in a box (fractions of the image) whose colour differs from the same
    // pixel of `other` by more than `step` in some channel: what moved between two pictures.
    double changedShare(const Shot& other, double x0, double y0, double x1, double y1,
                        int step = 40) const {
        long hits = 0, all = 0;
        if (other.w != w || other.h != h) return 1;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                const unsigned char *p = at(x, y), *q = other.at(x, y);
                ++all;
                if (std::abs(p[0] - q[0]) > step || std::abs(p[1] - q[1]) > step ||
                    std::abs(p[2] - q[2]) > step)
                    ++hits;
            }
        return all ? double(hits) / double(all) : 0;
    }
    // Share of sky-like pixels: blue clearly above red, and bright.
    double skyShare(double y0, double y1) const {
        long hits = 0, all = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = at(x, y);
                ++all;
                if (p[2] > 150 && p[2] > p[0] + 40 && p[1] > p[0] && p[1] < p[2]) ++hits;
            }
        return all ? double(hits) / double(all) : 0;
    }
};

}  // namespace wf_window_test
