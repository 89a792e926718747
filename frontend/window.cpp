// Window: SDL2 + GL 3.3 core + ImGui, and the fixed-step loop around the engine.
#include "frontend/window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <thread>

#include "frontend/ad_overlay.h"
#include "frontend/font_lookup.h"
#include "frontend/game_pads.h"
#include "frontend/gl.h"
#include "frontend/gl_renderer.h"
#include "frontend/key_position.h"
#include "frontend/mixer_audio.h"
#include "frontend/pointer_cursors.h"
#include "frontend/ui_layer.h"
#include "platform/ads/ads_layer.h"
#include "platform/ads/ads_sdk.h"
#include "platform/ads/consent_sdk.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/key_bindings.h"
#include "platform/render/quality_governor.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/ui/ui_focus.h"

namespace wf {

namespace {
constexpr double kStep = 1.0 / 60.0;
constexpr int kMaxStepsPerFrame = 5;  // past this a slow machine runs slow rather than stalling
constexpr const char* kQualityCapKey = "QualityCap";  // the learnt best quality level (saved)
constexpr const char* kFontFamily = "DejaVu Sans:style=Book";
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
void treeNode(SceneObject& o) {
    ImGuiTreeNodeFlags flags = o.childCount() == 0 ? ImGuiTreeNodeFlags_Leaf : 0;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
    bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name().c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) {
        std::string kinds;
        for (auto& c : o.components()) kinds += (kinds.empty() ? "" : ", ") + c->typeName();
        Vec3 p = o.position();
        ImGui::SetTooltip("%s\n(%.2f, %.2f, %.2f)\n%s", o.path().c_str(), double(p.x), double(p.y),
                          double(p.z), kinds.empty() ? "no components" : kinds.c_str());
    }
    if (!open) return;
    for (auto& child : o.children())
        if (!child->destroyed()) treeNode(*child);
    ImGui::TreePop();
}

// F12: what the game is doing right now, for whoever is chasing a bug. `rebinding` names the
// action whose next key press becomes its key.
// Graphics: the level drawn, the one asked for, the learnt cap; pick a level or start learning
// anew.
void drawGraphicsInspector(Engine& engine, QualityGovernor& governor, int drawn, bool learning) {
    Device& device = engine.device();
    ImGui::Text("drawn at quality %d; asked %d (-1: default); best this machine holds: %d%s", drawn,
                device.qualityLevel(), governor.cap(), learning ? " (learning)" : "");
    int asked = device.qualityLevel();
    if (ImGui::SliderInt("quality asked", &asked, -1, Device::kQualityLevels - 1))
        device.setQualityLevel(asked);
    if (ImGui::Button("Learn the best level again")) {
        governor = QualityGovernor();
        engine.prefs().deleteKey(kQualityCapKey);
    }
}

void drawInspector(Engine& engine, bool& open, std::string& rebinding, QualityGovernor& governor,
                   int drawn, bool learning) {
    ImGui::SetNextWindowPos(ImVec2(40, 40), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(620, 640), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Inspector", &open)) {
        ImGui::End();
        return;
    }
    ImGui::SetWindowFontScale(0.6f);
    GameClock& clock = engine.clock();
    ImGui::Text("scene %s, game time %.2f s, real time %.2f s",
                engine.scenes().activeScene().c_str(), clock.time(), clock.realTime());
    float scale = float(clock.timeScale());
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) clock.setTimeScale(scale);
    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen))
        for (SceneObject* root : engine.roots()) treeNode(*root);
    if (ImGui::CollapsingHeader("Running sequences", ImGuiTreeNodeFlags_DefaultOpen)) {
        auto running = engine.scheduler().running();
        if (running.empty()) ImGui::TextDisabled("none");
        for (auto& r : running)
            ImGui::BulletText("%s on %s", r.name.c_str(),
                              r.owner ? r.owner->object().path().c_str() : "(engine)");
    }
    if (ImGui::CollapsingHeader("Saved keys", ImGuiTreeNodeFlags_DefaultOpen)) {
        auto entries = engine.prefs().entries();
        if (entries.empty()) ImGui::TextDisabled("none");
        for (auto& e : entries) {
            switch (e.type) {
                case PrefType::Int:
                    ImGui::BulletText("%s = %lld", e.key.c_str(), e.intValue);
                    break;
                case PrefType::Float:
                    ImGui::BulletText("%s = %g", e.key.c_str(), e.floatValue);
                    break;
                case PrefType::String:
                    ImGui::BulletText("%s = \"%s\"", e.key.c_str(), e.stringValue.c_str());
                    break;
            }
        }
    }
    if (ImGui::CollapsingHeader("Ads")) drawAdsInspector(engine);
    if (ImGui::CollapsingHeader("Graphics"))
        drawGraphicsInspector(engine, governor, drawn, learning);
    if (ImGui::CollapsingHeader("Key bindings")) {
        KeyBindings& keys = KeyBindings::of(engine);
        for (const std::string& action : KeyBindings::actions()) {
            std::string list;
            for (const std::string& k : keys.keys(action)) list += (list.empty() ? "" : ", ") + k;
            bool waiting = rebinding == action;
            if (ImGui::SmallButton(((waiting ? "press a key##" : "change##") + action).c_str()))
                rebinding = waiting ? "" : action;
            ImGui::SameLine();
            ImGui::Text("%s: %s", action.c_str(), list.c_str());
        }
        if (ImGui::SmallButton("defaults")) keys.resetToDefaults(engine.prefs());
    }
    ImGui::End();
}

}  // namespace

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

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
    if (impl_ && impl_->engine) {
        // Sources go on living in the engine; they must not call into a closed mixer.
        Audio::of(*impl_->engine).setBackend(nullptr);
    }
    impl_.reset();
}

bool Window::showStartError(const std::string& text) {
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return false;
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy"))
        return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Wayfare", text.c_str(), nullptr) == 0;
}

namespace {
// A missing icon is not worth stopping for: one line, and the desktop's default icon shows.
void setWindowIcon(SDL_Window* window, const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px) {
        Log::warn("window icon " + file.string() + ": " + stbi_failure_reason(), "window");
        return;
    }
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(px);
}

// While progress cannot be saved, the player sees it on every screen, not only in a log.
void drawStoreNotice(Engine& engine, int width, int height) {
    const std::string notice = engine.prefs().notice();
    if (notice.empty()) return;
    // Bottom centre: the menus keep their balance and profile at the top.
    ImGui::SetNextWindowPos(ImVec2(float(width) * 0.5f, float(height) - 8.0f), ImGuiCond_Always,
                            ImVec2(0.5f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.78f, 0.42f, 0.05f, 0.92f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
    ImGui::Begin("store notice", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(0.6f);
    ImGui::TextUnformatted(notice.c_str());
    ImGui::End();
    ImGui::PopStyleColor(2);
}

// A damaged content file: the whole window says which, instead of a loading screen that never
// ends. The game stops; closing the window ends it with a failing exit code.
void drawContentError(const std::string& failure, int width, int height) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(float(width), float(height)), IM_COL32(24, 26, 32, 255));
    float margin = float(width) * 0.08f;
    ImGui::SetNextWindowPos(ImVec2(margin, float(height) * 0.2f));
    ImGui::SetNextWindowSize(ImVec2(float(width) - 2 * margin, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin("content error", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(float(height) / 720.0f);
    ImGui::TextColored(ImVec4(1, 0.55f, 0.45f, 1),
                       "The game cannot go on: a content file is damaged.");
    ImGui::Spacing();
    ImGui::PushTextWrapPos(0);
    ImGui::SetWindowFontScale(float(height) / 720.0f * 0.7f);
    ImGui::TextUnformatted(failure.c_str());
    ImGui::Spacing();
    ImGui::TextUnformatted(
        "Reinstalling the game brings the file back. Close this window to quit.");
    ImGui::PopTextWrapPos();
    ImGui::End();
    ImGui::PopStyleColor();
}

}  // namespace

std::unique_ptr<Window> Window::open(Engine& engine, std::function<void()> simStep,
                                     const WindowOptions& options, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->engine = &engine;
    impl->step = std::move(simStep);
    impl->options = options;
    if (options.autoQuality)
        impl->governor =
            QualityGovernor(engine.prefs().getInt(kQualityCapKey, QualityGovernor::kBest));
    impl->inspector = options.inspector;

    // Without any display SDL may still find a console or offscreen driver and run a window
    // nobody sees; say so instead, unless a driver was asked for by name.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") &&
        !SDL_getenv("WAYLAND_DISPLAY")) {
        error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    // The window's class matches the desktop entry's StartupWMClass, whatever the binary is called.
    setenv("SDL_VIDEO_X11_WMCLASS", "wayfare", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "wayfare", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth or stencil in the window's own framebuffer: the 3D pass has its own target, and
    // the stretch and the UI then write colour only (0.1-0.3 ms a frame at the default scale on
    // two cores).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // The size the player chose last time, when there is one.
    const Device& dev = engine.device();
    impl->sizeW = dev.windowWidth() > 0 ? dev.windowWidth() : options.width;
    impl->sizeH = dev.windowWidth() > 0 ? dev.windowHeight() : options.height;
    impl->window = SDL_CreateWindow(
        "Wayfare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, impl->sizeW, impl->sizeH,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        error = std::string("the window does not open (") + SDL_GetError() + ")";
        return nullptr;
    }
    setWindowIcon(impl->window, engine.options().contentDir / "icons" / "wayfare-64.png");
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (!impl->gl) {
        error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->gl);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    if (!impl->renderer.init(error)) return nullptr;
    impl->renderer.setRenderScale(options.renderScale > 0 ? options.renderScale : 1.0f);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    impl->imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout of debug windows is not worth a file in the cwd
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    // The desktop's match for the game's family, then the file the package puts there.
    std::string font = findFontFile(kFontFamily);
    if (font.empty() && std::filesystem::exists(kFontFile)) font = kFontFile;
    if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.c_str(), 32, &cfg)) {
        Log::warn(std::string("no font file for '") + kFontFamily + "' (fontconfig, " + kFontFile +
                      "): the built-in bitmap font is used",
                  "window");
        io.Fonts->AddFontDefault();
    }
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(impl->window, impl->gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");

    impl->ui = std::make_unique<UiLayer>(engine.options().contentDir);
    impl->cursors = std::make_unique<PointerCursors>(engine.options().contentDir);

    std::string audioError;
    if (auto audio = MixerAudio::open(audioError))
        Audio::of(engine).setBackend(std::move(audio));
    else
        Log::warn(audioError + "; the game runs silent", "audio");

    impl->pads = std::make_unique<GamePads>();

    engine.scenes().setLockstep(options.lockstep);
    // The SDKs answer when they answer; a player closes ads and answers the consent form, while
    // counted runs (scripts, screenshots) keep the headless behaviour.
    AdsSdk::of(engine).setLockstep(options.lockstep);
    ConsentSdk::of(engine).setLockstep(options.lockstep);
    if (!options.lockstep) {
        AdsSdk::of(engine).config().autoClose = false;
        ConsentSdk::of(engine).config().answer = ConsentAnswer::Wait;
    }
    Input::of(engine);
    KeyBindings::of(engine);

    std::unique_ptr<Window> w(new Window(std::move(impl)));
    SDL_GL_GetDrawableSize(w->impl_->window, &w->w_, &w->h_);
    engine.device().setScreenSize(w->w_, w->h_);
    // Software GL builds its shader code on first use; one untimed draw here keeps that out of
    // the first frame the player (or a measurement) sees.
    w->draw();
    glFinish();
    Log::info(
        "window " + std::to_string(w->w_) + "x" + std::to_string(w->h_) + " on " + w->glRenderer(),
        "frontend");
    return w;
}

std::string Window::glRenderer() const {
    auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + ", " + (v ? v : "?");
}

float Window::renderScale() const {
    return impl_->renderer.renderScale();
}

std::string Window::qualitySummary() const {
    const GlRenderer& r = impl_->renderer;
    int q = impl_->quality < 0 ? RenderQuality::kDefaultLevel : impl_->quality;
    std::string s =
        "quality " + std::to_string(q) + ": light per " + (r.perPixel() ? "pixel" : "vertex");
    s += r.shadows() ? ", shadow map " + std::to_string(r.shadowMapSize()) : ", no shadows";
    return s;
}

std::string Window::drawSummary() const {
    long n = impl_->statFrames;
    if (n <= 0) return "nothing drawn";
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "a frame %.0f draws, %.0f things, %.1fk triangles, %.1fk in the shadow map",
                  impl_->sumCalls / double(n), impl_->sumDrawn / double(n),
                  impl_->sumTriangles / double(n) / 1000.0,
                  impl_->sumShadowTriangles / double(n) / 1000.0);
    return buf;
}

void Window::resize(int width, int height) {
    SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
}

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

void Window::draw() {
    Impl& m = *impl_;
    SDL_GL_GetDrawableSize(m.window, &w_, &h_);
    if (w_ != m.engine->device().screenWidth() || h_ != m.engine->device().screenHeight())
        m.engine->device().setScreenSize(w_, h_);
    // The settings panel may ask for fullscreen or another size at any time.
    Device& device = m.engine->device();
    if (device.fullscreen() != m.fullscreen) {
        m.fullscreen = device.fullscreen();
        SDL_SetWindowFullscreen(m.window, m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    if (device.windowWidth() > 0 &&
        (device.windowWidth() != m.sizeW || device.windowHeight() != m.sizeH)) {
        m.sizeW = device.windowWidth();
        m.sizeH = device.windowHeight();
        SDL_SetWindowSize(m.window, m.sizeW, m.sizeH);
    }
    // The menu may pick another quality level at any time.
    int asked = m.engine->device().qualityLevel();
    if (int q = m.options.autoQuality ? m.governor.effective(asked, RenderQuality::kDefaultLevel)
                                      : asked;
        q != m.quality) {
        RenderQuality rq = RenderQuality::forLevel(q, m.options.renderScale);
        if (asked < 0 && m.options.renderScale > 0)
            rq.renderScale = m.options.renderScale;  // the window's own scale then
        m.renderer.setQuality(rq);
        m.quality = q;
    }

    m.renderer.setCoveredBottom(m.ui->coveredBottom(*m.engine, w_, h_));
    m.renderer.render(*m.engine, w_, h_);
    m.ui->setPanelViews(m.renderer.panelViews());

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (const std::string& failure = m.engine->scenes().loadFailure(); !failure.empty()) {
        drawContentError(failure, w_, h_);
        ImGui::Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w_, h_);
        glClearColor(0.09f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return;
    }
    m.ui->draw(*m.engine, w_, h_);
    drawAdOverlay(*m.engine, w_, h_);
    drawStoreNotice(*m.engine, w_, h_);
    if (m.overlay) {
        ImGui::SetNextWindowPos(ImVec2(8, 8));
        ImGui::SetNextWindowBgAlpha(0.6f);
        ImGui::Begin("frame", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing);
        ImGui::SetWindowFontScale(0.5f);
        // The last few seconds only, so a load long ago does not hide today's frame times.
        FrameTimes recent = times_.recent(240);
        double mean = recent.mean();
        ImGui::Text("%.0f fps  %.2f ms  p99 %.2f ms", mean > 0 ? 1000.0 / mean : 0.0, mean,
                    recent.percentile(0.99));
        const RenderStats& st = m.renderer.stats();
        ImGui::Text("%d drawn, %d culled, %d calls, 3D at %.0f%%", st.instancesDrawn,
                    st.instancesCulled, st.drawCalls, double(m.renderer.renderScale()) * 100);
        ImGui::Text("%.1fk triangles, %.1fk in the shadow map", double(st.triangles) / 1000.0,
                    double(st.shadowTriangles) / 1000.0);
        ImGui::Text("%d fixed in %d patches (%d culled), reach %.0f m, quality %d",
                    st.mergedObjects, st.chunksDrawn, st.chunksCulled,
                    double(m.renderer.drawDistance()), m.quality);
        if (st.particlesDrawn > 0) ImGui::Text("%d weather particles", st.particlesDrawn);
        if (st.shadowsDrawn > 0 || st.lamps > 0)
            ImGui::Text("%d shadow casters, %d lamps", st.shadowsDrawn, st.lamps);
        ImGui::Text("scene %s", m.engine->scenes().activeScene().c_str());
        ImGui::End();
    }
    if (m.inspector)
        drawInspector(*m.engine, m.inspector, m.rebinding, m.governor, m.quality,
                      m.options.autoQuality && m.options.learnQuality);
    ImGui::Render();
    glViewport(0, 0, w_, h_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool Window::frame() {
    Impl& m = *impl_;
    auto t0 = std::chrono::steady_clock::now();
    handleEvents();
    if (!m.open) return false;

    if (!m.engine->scenes().loadFailure().empty()) {
        // Nothing more happens in the game; the window stays to say why.
    } else if (m.options.lockstep) {
        if (m.options.realTime) {
            if (m.paceFrames++ == 0) m.paceStart = t0;
            std::this_thread::sleep_until(
                m.paceStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(kStep * double(m.paceFrames - 1))));
        }
        m.step();
    } else {
        double dt = std::chrono::duration<double>(t0 - m.last).count();
        m.accumulator = std::min(m.accumulator + dt, kStep * kMaxStepsPerFrame);
        while (m.accumulator >= kStep) {
            m.step();
            m.accumulator -= kStep;
        }
    }
    m.last = t0;

    // The last frame is shown only now: the events and the steps above ran while the rasteriser
    // threads were still finishing it, instead of waiting in the swap and then leaving those
    // threads idle through the steps.
    if (m.drawnUnshown) {
        SDL_GL_SwapWindow(m.window);
        if (m.options.finishFrames) glFinish();
    }
    draw();
    glFlush();
    m.drawnUnshown = true;
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    times_.add(ms);
    const RenderStats& st = m.renderer.stats();
    m.sumCalls += st.drawCalls;
    m.sumTriangles += double(st.triangles);
    m.sumShadowTriangles += double(st.shadowTriangles);
    m.sumDrawn += st.instancesDrawn;
    ++m.statFrames;
    if (m.options.autoQuality && m.options.learnQuality &&
        m.governor.frame(ms, m.quality, st.instancesDrawn + st.chunksDrawn > 0)) {
        Log::info("graphics: quality " + std::to_string(m.quality) +
                      " does not hold 60 fps here; quality " + std::to_string(m.governor.cap()) +
                      " from now on",
                  "render");
        m.engine->prefs().setInt(kQualityCapKey, m.governor.cap());
    }
    return true;
}

bool Window::screenshot(const std::filesystem::path& file, std::string& error) {
    draw();
    glFinish();
    std::vector<unsigned char> px(size_t(w_) * size_t(h_) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w_, h_, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom-up; image files top-down.
    std::vector<unsigned char> flipped(px.size());
    size_t row = size_t(w_) * 3;
    for (int y = 0; y < h_; ++y)
        std::copy_n(px.data() + size_t(h_ - 1 - y) * row, row, flipped.data() + size_t(y) * row);
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (!stbi_write_png(file.c_str(), w_, h_, 3, flipped.data(), int(row))) {
        error = "cannot write the screenshot " + file.string();
        return false;
    }
    return true;
}

}  // namespace wf
