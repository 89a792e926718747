// Window: the game in an SDL2 window with a GL 3.3 core context: events in, fixed 1/60 s
// simulation steps, the 3D world, the UI on top, and tools for seeing it (screenshots, F3).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frame_times.h"

namespace wf {

class Engine;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool vsync = true;
    // Share of the window the 3D pass is drawn at; 0: the quality level's own (the cheaper
    // levels draw smaller and stretch: on software GL the lit pixels are most of a frame).
    float renderScale = 0.0f;
    // One simulation step per shown frame, whatever the wall clock says: scripts, screenshots
    // and benchmarks see the same frames on any machine.
    bool lockstep = false;
    // With lockstep: no frame before its time on the wall clock (the sound device plays at
    // the clock's pace, so a recorded mix matches the game's seconds).
    bool realTime = false;
    // Waits for the GPU at the end of each frame so frame times are true (software GL).
    bool finishFrames = false;
    bool inspector = false;  // the F12 inspector starts open
    // The quality level drawn is at most the best one this machine has held 60 fps at, found
    // while playing and remembered; off when a level was asked for on the command line.
    bool autoQuality = true;
    // Whether frames here teach the cap: in real play, not in counted runs (scripts and
    // screenshots must see the same frames on every machine) unless asked (--calibrate).
    bool learnQuality = true;
};

class Window {
  public:
    // Opens the window and its GL context, ImGui and sound. nullptr with `error` in one line
    // (no display, no GL 3.3) when it cannot.
    static std::unique_ptr<Window> open(Engine& engine, std::function<void()> simStep,
                                        const WindowOptions& options, std::string& error);
    // A message box for a game that cannot start (the player may not see a terminal). Returns
    // false, without waiting, where no display can show one.
    static bool showStartError(const std::string& text);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // One turn of the loop: events, due simulation steps, the swap that shows the last turn's
    // frame, drawing the next. False once the player has closed the window.
    bool frame();

    // Draws the current state again and writes it as PNG. False with `error` on failure.
    bool screenshot(const std::filesystem::path& file, std::string& error);

    // A mouse tap at a point of the 1280x720 canvas, through the same event path as the mouse.
    void tapCanvas(float x, float y);
    // Resizes the window as a player dragging its edge would; the next frame draws at the size.
    void resize(int width, int height);

    const FrameTimes& frameTimes() const { return times_; }
    std::string glRenderer() const;  // the GL implementation, for the log
    int width() const { return w_; }
    int height() const { return h_; }
    float renderScale() const;  // what the 3D pass is drawn at now (the quality level's)
    // The quality level in force and what it draws: "quality 3: light per pixel, shadow map 1024".
    std::string qualitySummary() const;
    // What the frames drew on average: draw calls, things, triangles.
    std::string drawSummary() const;

  private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void handleEvents();
    void draw();

    std::unique_ptr<Impl> impl_;
    FrameTimes times_;
    int w_ = 0, h_ = 0;
};

}  // namespace wf
