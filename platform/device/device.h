// Device: the facts and services of the machine the game runs on: local clock, random numbers,
// network reachability, memory size, screen, sleep timeout, frame-rate target, links and quit.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

using LocalTime = std::chrono::system_clock::time_point;

// The years the clock takes: every time inside converts to and from the clock's time points and
// text without overflow (those end near 1678 and 2262), with room on both sides.
constexpr int kClockFirstYear = 1970;
constexpr int kClockLastYear = 2200;

// Parses "2026-12-23T08:00:00" (optionally with fractional seconds or a space for the 'T');
// the text is local time, like the game's stored stamps. nullopt when it is not such a text or
// its year is outside kClockFirstYear..kClockLastYear.
std::optional<LocalTime> parseIsoLocal(std::string_view text);
// The same, with `why` saying in words what is wrong when it returns nullopt.
std::optional<LocalTime> parseClockTime(std::string_view text, std::string& why);
bool inClockRange(LocalTime t);
std::string formatIsoLocal(LocalTime t);  // "2026-12-23T08:00:00"

class Device {
  public:
    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // --- local clock: the system clock, or a set time that then runs with frame time ---
    LocalTime now() const;
    void setClock(LocalTime t);  // from here on now() = t + frame time since
    // False, changing nothing, when the clock would leave the years it takes.
    bool advanceClock(double seconds);
    void tickFrame(double realSeconds);  // the engine calls this once per frame
    bool clockIsSet() const { return clockSet_; }

    // --- random numbers (seedable for repeatable runs) ---
    void seed(std::uint64_t s);
    float value();  // uniform in [0, 1]
    int range(int minIncl, int maxExcl);
    float range(float minIncl, float maxIncl);

    // --- facts ---
    bool online() const { return online_; }
    void setOnline(bool on) { online_ = on; }
    int systemMemoryMB() const { return memoryMB_; }
    void setSystemMemoryMB(int mb) { memoryMB_ = mb; }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    void setScreenSize(int w, int h) {
        screenW_ = w;
        screenH_ = h;
    }

    // --- graphics quality: 0 (lowest) .. kQualityLevels-1; -1 = the renderer's own default ---
    static constexpr int kQualityLevels = 6;
    int qualityLevel() const { return quality_; }
    void setQualityLevel(int level) {
        quality_ = level < 0 ? -1 : std::min(level, kQualityLevels - 1);
    }

    // --- the window as the player wants it; the window applies changes on its next frame ---
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on) { fullscreen_ = on; }
    // The window's size in pixels when not fullscreen; 0 x 0 leaves it as it opened.
    int windowWidth() const { return windowW_; }
    int windowHeight() const { return windowH_; }
    void setWindowSize(int w, int h) {
        windowW_ = std::max(0, w);
        windowH_ = std::max(0, h);
    }
    // Every text of the interface is drawn this much larger (1 = as the scene gives it).
    float textScale() const { return textScale_; }
    void setTextScale(float s) { textScale_ = std::clamp(s, 0.5f, 2.0f); }

    // --- settings the game asks for ---
    int targetFrameRate() const { return targetFps_; }
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
    bool neverSleep() const { return neverSleep_; }
    void setNeverSleep(bool on) { neverSleep_ = on; }

    // --- actions ---
    // Opens an http(s) address with xdg-open (argv, never a shell). Anything else is refused
    // with a log line. Returns whether it was handed on. Headless runs only record it. When
    // xdg-open is missing or fails, the player is told (playerNotice) as well as the log.
    bool openLink(std::string_view url);
    int linksRunning() const { return int(opening_.size()); }  // xdg-open not yet finished
    const std::string& lastOpenedLink() const { return lastLink_; }
    void setLinksEnabled(bool on) { linksEnabled_ = on; }
    // A line for the player about something the machine could not do, shown for a few seconds
    // of real time; also one warning in the log.
    static constexpr double kNoticeSeconds = 6;
    void tellPlayer(std::string text);
    const std::string& playerNotice() const;  // "" when there is nothing to show now
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    bool clockSet_ = false;
    LocalTime base_{};
    double sinceSet_ = 0;
    std::mt19937_64 rng_;
    bool online_ = true;
    int memoryMB_;
    int screenW_ = 1280, screenH_ = 720;
    int targetFps_ = -1;
    int quality_ = -1;
    bool neverSleep_ = false;
    bool fullscreen_ = false;
    int windowW_ = 0, windowH_ = 0;
    float textScale_ = 1;
    bool linksEnabled_ = false;
    bool quitRequested_ = false;
    std::string lastLink_;
    struct Opening {
        int pid;
        std::string url;
    };
    std::vector<Opening> opening_;  // reaped as they finish, so none is left a zombie
    double realTime_ = 0;
    std::string notice_;
    double noticeUntil_ = 0;
    void reapLinks();
};

}  // namespace wf
