// The window's events in: keys, mouse, touch-like taps and pads, to the game's input, pointer
// and UI.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "frontend/ad_overlay.h"
#include "frontend/key_position.h"
#include "frontend/window_impl.h"
#include "platform/ads/ads_layer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/input/key_bindings.h"
#include "platform/store/pref_store.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_focus.h"

namespace wf {

void Window::tapCanvas(float x, float y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    int px = int(std::lround(x / UiLayer::kCanvasWidth * float(ww)));
    int py = int(std::lround(y / UiLayer::kCanvasHeight * float(wh)));
    Uint32 id = SDL_GetWindowID(impl_->window);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = px;
    e.motion.y = py;
    SDL_PushEvent(&e);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event b{};
        b.type = type;
        b.button.windowID = id;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = px;
        b.button.y = py;
        SDL_PushEvent(&b);
    }
}

namespace {
const char* mouseButtonName(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return "Fire1";
        case SDL_BUTTON_RIGHT:
            return "Mouse1";
        case SDL_BUTTON_MIDDLE:
            return "Mouse2";
        default:
            return "MouseOther";
    }
}
}  // namespace

void Window::handleEvents() {
    Impl& m = *impl_;
    Engine& engine = *m.engine;
    Input& input = Input::of(engine);
    Pointer& pointer = Pointer::of(engine);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m.window, &ww, &wh);
    // Mouse positions come in window points; the UI is laid out in drawable pixels.
    auto px = [&](int x) { return ww > 0 ? float(x) * float(w_) / float(ww) : float(x); };
    auto py = [&](int y) { return wh > 0 ? float(y) * float(h_) / float(wh) : float(y); };
    // The game's pointer lives on the reference canvas.
    auto toCanvas = [&](int x, int y) {
        if (w_ <= 0 || h_ <= 0) return;
        pointer.moveTo(px(x) * kUiCanvasWidth / float(w_), py(y) * kUiCanvasHeight / float(h_));
    };

    // The desktop mouse as the viewer cameras read it: movement and wheel this frame, buttons
    // held ("Fire1" the left one, "Mouse1" the right, "Mouse2" the middle).
    float mouseDx = 0, mouseDy = 0, wheel = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (m.pads->onEvent(e)) continue;
        bool imguiMouse = ImGui::GetIO().WantCaptureMouse;
        switch (e.type) {
            case SDL_QUIT:
                m.open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointer.leave();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    input.releaseAll();
                    pointer.release();
                    m.padFeed = GamepadFeed{};  // what it held was just let go
                }
                // Leaving the game and coming back, as the engine's app pause: app-open ads (and
                // whatever else pauses with the app) follow it.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    engine.setApplicationPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    engine.setApplicationPaused(false);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (!imguiMouse) input.setButton(mouseButtonName(e.button.button), true);
                // The right button held turns the view around the bus as the mouse moves.
                if (e.button.button == SDL_BUTTON_RIGHT && !imguiMouse)
                    input.setButton("look", true);
                if (e.button.button == SDL_BUTTON_LEFT && !imguiMouse) {
                    float x = px(e.button.x), y = py(e.button.y);
                    toCanvas(e.button.x, e.button.y);
                    pointer.press();
                    // Ads and the consent form sit above the game and take their taps first.
                    if (w_ > 0 && h_ > 0 &&
                        adsLayerTap(engine, x * kUiCanvasWidth / float(w_),
                                    y * kUiCanvasHeight / float(h_)))
                        break;
                    m.ui->pointerDown(engine, x, y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                input.setButton(mouseButtonName(e.button.button), false);
                if (e.button.button == SDL_BUTTON_RIGHT) input.setButton("look", false);
                if (e.button.button == SDL_BUTTON_LEFT) {
                    m.ui->pointerUp(engine, px(e.button.x), py(e.button.y));
                    pointer.release();
                }
                break;
            case SDL_MOUSEMOTION:
                toCanvas(e.motion.x, e.motion.y);
                m.ui->pointerMove(engine, px(e.motion.x), py(e.motion.y));
                if (!imguiMouse) mouseDx += float(e.motion.xrel), mouseDy += float(e.motion.yrel);
                break;
            case SDL_MOUSEWHEEL:
                if (!imguiMouse) wheel += float(e.wheel.y);
                break;
            case SDL_TEXTINPUT:
                m.ui->textInput(e.text.text);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                SDL_Keycode k = e.key.keysym.sym;
                if (down && k == SDLK_F11) {
                    // Remembered like the settings panel's switch, which it mirrors.
                    Device& d = m.engine->device();
                    d.setFullscreen(!d.fullscreen());
                    m.engine->prefs().setInt("Fullscreen", d.fullscreen() ? 1 : 0);
                    break;
                }
                if (down && k == SDLK_F3) {
                    m.overlay = !m.overlay;
                    break;
                }
                if (down && k == SDLK_F12) {
                    m.inspector = !m.inspector;
                    break;
                }
                if (down && !e.key.repeat &&
                    KeyBindings::of(engine).captureKey(engine.prefs(),
                                                       keyPositionName(e.key.keysym)))
                    break;
                if (down && !m.rebinding.empty()) {
                    KeyBindings::of(engine).bind(engine.prefs(), m.rebinding,
                                                 keyPositionName(e.key.keysym));
                    m.rebinding.clear();
                    break;
                }
                if (m.ui->editing()) {
                    if (down && k == SDLK_BACKSPACE) m.ui->backspace();
                    if (down && (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE))
                        m.ui->commitEdit();
                    break;
                }
                // The focus takes the UI's keys while there is something on screen to press.
                if (down) {
                    UiFocus& focus = UiFocus::of(engine);
                    bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                    if (focus.keyDown(SDL_GetKeyName(k), shift)) {
                        if (SceneObject* field = focus.editing()) m.ui->beginEdit(*field);
                        break;
                    }
                }
                if (e.key.repeat) break;
                if (KeyBindings::isRawKey(SDL_GetKeyName(k)))
                    input.setButton(SDL_GetKeyName(k), down);
                // Held-key actions are read from the keyboard state below; the rest are buttons.
                std::string action =
                    KeyBindings::of(engine).actionFor(keyPositionName(e.key.keysym));
                if (!action.empty() && !Input::isAxisKey(action)) input.setButton(action, down);
                break;
            }
            default:
                break;
        }
    }

    // The picture the game picked last frame; ImGui's own cursors only over its own windows.
    ImGuiIO& io = ImGui::GetIO();
    if (io.WantCaptureMouse)
        io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
    else {
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        m.cursors->apply(pointer);
    }

    // A tenth of a degree per pixel, up the screen positive; a wheel notch is 0.1.
    input.setAxis("Mouse X", mouseDx * 0.1f);
    input.setAxis("Mouse Y", -mouseDy * 0.1f);
    input.setAxis("Mouse ScrollWheel", wheel * 0.1f);
    bool looking = input.held("look");
    input.setAxis("lookDragX", looking ? mouseDx / 100 : 0);
    input.setAxis("lookDragY", looking ? mouseDy / 100 : 0);

    std::vector<GamepadState> pads = m.pads->read();
    for (GamepadState& p : pads) {
        // The d-pad, A, B and Start work the UI while it offers something to press (an ad's
        // close button and the consent form's answers too).
        UiFocus::of(engine).padFrame(p);
        if (SceneObject* field = UiFocus::of(engine).editing()) m.ui->beginEdit(*field);
    }
    // Nothing reaches the game through an ad or the consent form that covers it.
    if (adsLayerBlocksGame(engine)) {
        input.releaseAll();
        m.padFeed = GamepadFeed{};
        return;
    }

    // Axes from the held keys, so two keys pressed together cancel as players expect.
    KeyBindings& bindings = KeyBindings::of(engine);
    if (bindings.version() != m.bindingsVersion) {
        m.axisScancodes.clear();
        for (const char* action : {"throttle", "brake", "steerLeft", "steerRight"})
            for (const std::string& name : bindings.keys(action)) {
                SDL_Scancode sc = scancodeOfKeyName(name);
                if (sc != SDL_SCANCODE_UNKNOWN) m.axisScancodes[action].push_back(sc);
            }
        m.bindingsVersion = bindings.version();
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    auto heldKey = [&](const char* action) {
        for (SDL_Scancode sc : m.axisScancodes[action])
            if (keys[sc]) return true;
        return false;
    };
    if (!m.ui->editing()) {
        bool up = heldKey("throttle"), dn = heldKey("brake");
        bool lf = heldKey("steerLeft"), rt = heldKey("steerRight");
        input.setAxis("throttle", up ? 1.0f : 0.0f);
        input.setAxis("brake", dn ? 1.0f : 0.0f);
        input.setAxis("steer", (rt ? 1.0f : 0.0f) - (lf ? 1.0f : 0.0f));
    }

    m.padFeed.apply(input, pads, KeyBindings::of(engine));
}

}  // namespace wf
