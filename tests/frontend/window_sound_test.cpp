// What the player hears, recorded through SDL's disk audio driver from window runs: the engine
// rising in pitch from idle to full throttle (and silent with the effects volume at 0), and
// each level's ambience sounding unlike the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

const std::string kGame = "--content '" + std::string(WF_CONTENT_DIR) + "'";
constexpr double kRate = 44100;  // the mixer's device: 16-bit stereo at 44.1 kHz

// The recording as mono samples in -1..1.
std::vector<float> readMono(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> out;
    std::int16_t lr[2];
    while (in.read(reinterpret_cast<char*>(lr), sizeof lr))
        out.push_back((float(lr[0]) + float(lr[1])) / 65536.0f);
    return out;
}

// Power spectrum of `n` (a power of two) samples from `at`, Hann-windowed; bin k is k * rate / n.
std::vector<double> spectrum(const std::vector<float>& s, size_t at, size_t n) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) {
        double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
        a[i] = at + i < s.size() ? double(s[at + i]) * w : 0.0;
    }
    for (size_t i = 1, j = 0; i < n; ++i) {  // iterative radix-2 FFT
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> p(n / 2);
    for (size_t k = 0; k < n / 2; ++k) p[k] = std::norm(a[k]);
    return p;
}

double rms(const std::vector<float>& s, size_t at, size_t n) {
    double sum = 0;
    for (size_t i = at; i < std::min(s.size(), at + n); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(std::max<size_t>(n, 1)));
}

// The engine band's strongest frequency (25..1000 Hz) and its spectral centroid (25..4000 Hz).
struct Pitch {
    double centroid = 0, dominant = 0;
};
Pitch enginePitch(const std::vector<float>& s, size_t at) {
    constexpr size_t n = 8192;  // 0.19 s, 5.4 Hz bins
    std::vector<double> p = spectrum(s, at, n);
    double sum = 0, weighted = 0, best = 0;
    Pitch out;
    for (size_t k = 0; k < p.size(); ++k) {
        double f = double(k) * kRate / double(n);
        if (f < 25 || f > 4000) continue;
        sum += p[k];
        weighted += p[k] * f;
        if (f <= 1000 && p[k] > best) {
            best = p[k];
            out.dominant = f;
        }
    }
    out.centroid = sum > 0 ? weighted / sum : 0;
    return out;
}

// A bus on a wide plain with its engine loop (the game's own clip), the controls the script's
// throttle axis reaches, and nothing else that sounds.
fs::path writeEngineScene(const fs::path& dir) {
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "sounds");
    fs::copy_file(fs::path(WF_CONTENT_DIR) / "sounds" / "engine_loop.wav",
                  content / "sounds" / "engine_loop.wav");
    std::ofstream(content / "scenes" / "scenes.json") << R"({ "scenes": ["Engine"] })";
    std::ofstream(content / "scenes" / "Engine.json") << R"({ "scene": "Engine", "objects": [
  { "name": "Main Camera", "position": [8, 4, -12], "rotation": [10, -30, 0],
    "components": [ { "type": "Camera" } ] },
  { "name": "Ground", "position": [0, -0.5, 0], "components": [
      { "type": "BoxCollider", "size": [4000, 1, 4000] },
      { "type": "Renderer", "shape": "plane", "size": [400, 1, 400], "color": [0.3, 0.55, 0.25] } ] },
  { "name": "Controls", "components": [ { "type": "VehicleControls" } ] },
  { "name": "Bus", "position": [0, 0.8, 0], "components": [
      { "type": "Rigidbody", "mass": 12000 },
      { "type": "BoxCollider", "size": [2.5, 2.8, 11.5], "center": [0, 1.95, 0.1] },
      { "type": "Renderer", "shape": "box", "size": [2.5, 2.8, 11.5], "color": [0.9, 0.7, 0.1] },
      { "type": "Vehicle" },
      { "type": "VehicleSound", "engineLoop": "/Bus/EngineLoop" } ],
    "children": [ { "name": "EngineLoop", "components": [
      { "type": "AudioSource", "clip": "sounds/engine_loop.wav", "loop": true } ] } ] }
] })";
    return content;
}

// Idle for a while, then full throttle to the end; the effects volume as saved.
std::vector<float> recordEngine(const std::string& name, const char* soundVolume, int idleSeconds,
                                int throttleSeconds, Outcome& out) {
    fs::path dir = scratch(name);
    fs::path content = writeEngineScene(dir);
    fs::path prefs = dir / "prefs.wfs";
    std::ofstream(prefs) << "set pref Sound " << soundVolume << " float\nquit\n";
    out = runWindowed(
        dir, "--content '" + content.string() + "' --headless --script '" + prefs.string() + "'");
    if (out.rc != 0) return {};
    fs::path script = dir / "drive.wfs";
    std::ofstream(script) << "wait " << idleSeconds << "\naxis throttle 1\nwait " << throttleSeconds
                          << "\n";
    fs::path raw = dir / "out.raw";
    out = runWindowed(
        dir, "--content '" + content.string() + "' --real-time --script '" + script.string() + "'",
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "'");
    return readMono(raw);
}

TEST(WindowSound, TheEngineRisesInPitchFromIdleToFullThrottleAndTheEffectsVolumeSilencesIt) {
    Outcome o;
    std::vector<float> mix = recordEngine("engine", "1", 2, 8, o);
    SKIP_WITHOUT_GL(o);
    ASSERT_EQ(o.rc, 0) << o.err;
    ASSERT_GT(mix.size(), size_t(kRate * 2)) << "the device ran for less than two seconds";

    // The engine starts with the scene: the first loud stretch is idle, the last is the
    // engine pulling hard.
    const size_t block = size_t(kRate / 10);
    size_t onset = 0;
    while (onset + block < mix.size() && rms(mix, onset, block) < 0.01) onset += block;
    ASSERT_LT(onset + size_t(kRate), mix.size()) << "no engine heard";
    Pitch idle = enginePitch(mix, onset + block);
    Pitch full = enginePitch(mix, mix.size() - size_t(kRate * 0.4));
    std::printf(
        "[ figure ] engine centroid idle %.0f Hz, full throttle %.0f Hz; strongest %.0f -> "
        "%.0f Hz\n",
        idle.centroid, full.centroid, idle.dominant, full.dominant);
    EXPECT_GT(full.dominant, idle.dominant * 1.4) << "the engine sounds higher under throttle";
    EXPECT_GT(full.centroid, idle.centroid * 1.4);
    double loud = rms(mix, mix.size() - size_t(kRate * 0.5), size_t(kRate * 0.4));

    // The same run with the effects volume at 0.
    std::vector<float> muted = recordEngine("engine-muted", "0", 1, 3, o);
    ASSERT_EQ(o.rc, 0) << o.err;
    ASSERT_GT(muted.size(), size_t(kRate * 2));
    double quiet = rms(muted, muted.size() - size_t(kRate * 0.5), size_t(kRate * 0.4));
    std::printf("[ figure ] engine at full throttle: rms %.4f, with the effects volume at 0 %.4f\n",
                loud, quiet);
    EXPECT_GT(loud, 0.02);
    EXPECT_LT(quiet * 20, loud);
}

// Energy per octave band, 62.5 Hz to 16 kHz, in dB relative to the whole: the shape of a sound,
// whatever its loudness.
std::vector<double> bandShape(const std::vector<float>& s, size_t from) {
    constexpr size_t n = 4096;
    std::vector<double> bands(8, 1e-12);
    for (size_t at = from; at + n <= s.size(); at += n) {
        std::vector<double> p = spectrum(s, at, n);
        for (size_t k = 1; k < p.size(); ++k) {
            double f = double(k) * kRate / double(n);
            int b = int(std::floor(std::log2(f / 62.5)));
            if (b >= 0 && b < 8) bands[size_t(b)] += p[k];
        }
    }
    double total = 0;
    for (double b : bands) total += b;
    for (double& b : bands) b = 10 * std::log10(b / total);
    return bands;
}

// Each level with the music and the voices at 0 and the bus's engine off: what is left is the
// place.
TEST(WindowSound, EachLevelsAmbienceSoundsUnlikeTheOthers) {
    std::vector<std::vector<double>> shapes;
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        fs::path dir = scratch("ambience" + std::to_string(level));
        fs::path prefs = dir / "prefs.wfs";
        std::ofstream(prefs) << "set pref Music 0 float\nset pref Voice 0 float\nquit\n";
        Outcome o = runWindowed(dir, kGame + " --headless --script '" + prefs.string() + "'");
        ASSERT_EQ(o.rc, 0) << o.err;
        fs::path raw = dir / "out.raw";
        fs::path listen = dir / "listen.wfs";
        std::ofstream(listen) << "call Vehicle.stopEngine\nwait 1.5\n";
        o = runWindowed(dir,
                        kGame + " --scene GamePlay --level " + std::to_string(level) +
                            " --real-time --script '" + listen.string() + "'",
                        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "'");
        SKIP_WITHOUT_GL(o);
        ASSERT_EQ(o.rc, 0) << o.err;
        std::vector<float> mix = readMono(raw);
        ASSERT_GT(mix.size(), size_t(kRate)) << "the device ran for less than a second";
        size_t onset = 0;
        const size_t block = size_t(kRate / 10);
        while (onset + block < mix.size() && rms(mix, onset, block) < 0.002) onset += block;
        ASSERT_LT(onset + size_t(kRate / 2), mix.size()) << "the level is silent";
        shapes.push_back(bandShape(mix, onset));
        std::printf("[ figure ] level %d bands (dB):", level);
        for (double b : shapes.back()) std::printf(" %.1f", b);
        std::printf("\n");
    }
    for (size_t a = 0; a < shapes.size(); ++a)
        for (size_t b = a + 1; b < shapes.size(); ++b) {
            double most = 0;
            for (size_t k = 0; k < shapes[a].size(); ++k)
                most = std::max(most, std::abs(shapes[a][k] - shapes[b][k]));
            EXPECT_GT(most, 3.0) << "levels " << a << " and " << b
                                 << " sound alike: no band differs by 3 dB";
        }
}

}  // namespace
