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
#include <thread>

#include "frontend/ad_overlay.h"
#include "frontend/font_lookup.h"
#include "frontend/game_pads.h"
#include "frontend/gl.h"
#include "frontend/gl_renderer.h"
#include "frontend/mixer_audio.h"
#include "frontend/pointer_cursors.h"
#include "frontend/ui_layer.h"
#include "frontend/window_impl.h"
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
constexpr const char* kFontFamily = "DejaVu Sans:style=Book";
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

}  // namespace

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
    m.ui->coveredRects(*m.engine, w_, h_, m.covered);
    m.renderer.setCoveredRects(m.covered);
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
