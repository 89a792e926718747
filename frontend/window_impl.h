// Window's insides, shared by its files by concern: the loop and drawing (window.cpp), events in
// (window_input.cpp), the developer inspector and the notices drawn over the game
// (window_overlays.cpp).
#pragma once

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/game_pads.h"
#include "frontend/gl_renderer.h"
#include "frontend/pointer_cursors.h"
#include "frontend/ui_layer.h"
#include "frontend/window.h"
#include "platform/input/gamepad.h"
#include "platform/render/quality_governor.h"

namespace wf {

class Engine;

inline constexpr const char* kQualityCapKey =
    "QualityCap";  // the learnt best quality level (saved)

struct Window::Impl {
    Engine* engine = nullptr;
    // What the frames drew, summed for the run's summary line.
    double sumCalls = 0, sumTriangles = 0, sumShadowTriangles = 0, sumDrawn = 0;
    long statFrames = 0;
    // Real-time pacing of counted frames.
    std::chrono::steady_clock::time_point paceStart;
    long paceFrames = 0;
    std::function<void()> step;
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui = false;
    GlRenderer renderer;
    std::unique_ptr<UiLayer> ui;
    std::vector<CoveredRect> covered;  // this frame's opaque UI, for the stretch
    std::unique_ptr<PointerCursors> cursors;
    bool open = true;
    bool drawnUnshown = false;  // a frame drawn into the back buffer, swapped in the next turn
    bool overlay = false;
    bool inspector = false;
    bool fullscreen = false;
    int sizeW = 0, sizeH = 0;  // the size last asked of the device's window setting
    int quality = -2;          // the level last applied to the renderer
    QualityGovernor governor;
    std::string rebinding;  // the action the next key press is bound to
    // Scancodes of the held-key actions, rebuilt when the bindings change.
    unsigned bindingsVersion = ~0u;
    std::map<std::string, std::vector<SDL_Scancode>> axisScancodes;
    std::unique_ptr<GamePads> pads;
    GamepadFeed padFeed;
    double accumulator = 0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();

    ~Impl() {
        // Every GL object goes while its context is current, before the context itself.
        if (gl) SDL_GL_MakeCurrent(window, gl);
        if (ui && gl) ui->releaseTextures();
        if (gl) renderer.release();
        pads.reset();
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        cursors.reset();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// F12: what the game is doing right now, for whoever is chasing a bug. `rebinding` names the
// action whose next key press becomes its key.
void drawInspector(Engine& engine, bool& open, std::string& rebinding, QualityGovernor& governor,
                   int drawn, bool learning);
// While progress cannot be saved, the player sees it on every screen, not only in a log.
void drawStoreNotice(Engine& engine, int width, int height);
// A damaged content file: the whole window says which, instead of a loading screen that never
// ends.
void drawContentError(const std::string& failure, int width, int height);

}  // namespace wf
