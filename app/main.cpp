// wayfare: the game's entry point: options, then the window, a headless run or a scenario.
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/content_dir.h"
#include "app/game_app.h"
#include "app/options.h"
#include "app/script_runner.h"
#include "frontend/game_pads.h"
#include "frontend/window.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/input/gamepad.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"

using namespace wf;

namespace {

// Prints the saved store as JSON without touching it: safe while a game runs on the folder.
int printPrefs(const Options& o) {
    std::filesystem::path dir =
        o.dataDir.empty() ? PrefStore::defaultDataDir() : std::filesystem::path(o.dataDir);
    std::error_code ec;
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "wayfare prefs: the data folder %s is not a folder\n", dir.c_str());
        return 1;
    }
    auto file = dir / PrefStore::kFileName;
    if (!std::filesystem::exists(file, ec) && !ec) {
        std::cout << "{}\n";  // nothing saved yet
        return 0;
    }
    std::string error;
    auto store = PrefStore::openReadOnly(file, error);
    if (!store) {
        std::fprintf(stderr, "wayfare prefs: %s\n", error.c_str());
        return 1;
    }
    std::cout << store->toJson() << "\n";
    return 0;
}

long peakResidentMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The script commands that need a window: a screenshot, a resize, a mouse tap through the real
// event path (the script's `click` presses the button directly), and the pad as a virtual game
// controller that SDL reports like any other (the headless `pad` feeds the game directly).
void addWindowCommands(ScriptRunner& runner, Window& window, std::unique_ptr<VirtualPad>& pad) {
    runner.addCommand("pad", 2, 2, [&pad](ScriptRunner& r, const ScriptLine& l) -> std::string {
        ScriptRunner::PadControl c;
        if (std::string e = ScriptRunner::padControl(l, c); !e.empty()) return e;
        if (!pad) {
            std::string error;
            pad = VirtualPad::attach(error);
            if (!pad) return error;
            r.step();  // the window opens it as it would a pad plugged in
        }
        if (c.button)
            pad->setButton(size_t(c.button - gamepadButtons().data()), c.value != 0);
        else
            pad->setAxis(size_t(c.axis - gamepadAxes().data()), c.value);
        r.step();  // the change arrives with the next frame's events
        return "";
    });
    runner.addCommand("screenshot", 1, 1, [&window](ScriptRunner&, const ScriptLine& l) {
        std::string error;
        return window.screenshot(l.args[1], error) ? std::string() : error;
    });
    runner.addCommand("resize", 2, 2,
                      [&window](ScriptRunner& r, const ScriptLine& l) -> std::string {
                          long w = std::strtol(l.args[1].c_str(), nullptr, 10),
                               h = std::strtol(l.args[2].c_str(), nullptr, 10);
                          if (w < 64 || h < 64 || w > 8192 || h > 8192)
                              return "resize wants a window size in pixels, 64..8192, not '" +
                                     l.args[1] + " " + l.args[2] + "'";
                          window.resize(int(w), int(h));
                          r.step();  // the new size is read in the next frame
                          return "";
                      });
    runner.addCommand("tap", 2, 2, [&window](ScriptRunner& r, const ScriptLine& l) -> std::string {
        char* end1 = nullptr;
        char* end2 = nullptr;
        float x = std::strtof(l.args[1].c_str(), &end1);
        float y = std::strtof(l.args[2].c_str(), &end2);
        if (*end1 || *end2 || !std::isfinite(x) || !std::isfinite(y))
            return "tap wants canvas coordinates X Y, not '" + l.args[1] + " " + l.args[2] + "'";
        window.tapCanvas(x, y);
        r.step();  // the events arrive with the next frame
        return "";
    });
}

// The game in a window: until the player closes it or the game quits, or for --frames N.
int runWindow(GameApp& app, const Options& o) {
    WindowOptions wo;
    wo.renderScale = o.renderScale;
    wo.inspector = o.inspector;
    wo.autoQuality = o.quality < 0;
    long long frames = o.frames;
    if (frames < 0 && !o.screenshot.empty()) frames = 60;
    // Counted runs are measurements: every frame steps the game once and waits for the GPU.
    wo.lockstep = frames >= 0 || !o.script.empty();
    wo.vsync = !wo.lockstep;
    wo.finishFrames = wo.lockstep;
    wo.learnQuality = !wo.lockstep || o.calibrate;
    wo.realTime = o.realTime;
    std::string error;
    auto window = Window::open(
        app.engine(), [&app] { app.frame(); }, wo, error);
    if (!window) {
        std::fprintf(stderr,
                     "wayfare: %s; to run without a window: wayfare --headless [--frames N | "
                     "--script FILE]\n",
                     error.c_str());
        Window::showStartError("The game window cannot open: " + error);
        return 3;
    }

    int rc = 0;
    if (!o.script.empty()) {
        std::unique_ptr<VirtualPad> pad;  // plugged in by the first pad line
        ScriptRunner runner(app.engine(), [&window] { window->frame(); });
        addWindowCommands(runner, *window, pad);
        if (!runner.load(o.script, error)) {
            std::fprintf(stderr, "wayfare: %s\n", error.c_str());
            return 2;
        }
        rc = runner.run();
        if (rc != 0) std::fprintf(stderr, "wayfare: script failed: %s\n", runner.failure().c_str());
    } else {
        long long shown = 0;
        while (!app.engine().device().quitRequested() && (frames < 0 || shown < frames)) {
            if (!window->frame()) break;
            ++shown;
        }
    }
    if (!o.screenshot.empty() && !window->screenshot(o.screenshot, error)) {
        std::fprintf(stderr, "wayfare: %s\n", error.c_str());
        rc = rc ? rc : 1;
    }
    // A damaged content file stopped the game; the player has read why and closed the window.
    if (const std::string& failure = app.engine().scenes().loadFailure(); !failure.empty()) {
        std::fprintf(stderr, "wayfare: the game stopped: %s\n", failure.c_str());
        rc = rc ? rc : 4;
    }
    const FrameTimes& t = window->frameTimes();
    if (wo.lockstep && !t.empty()) {
        double mean = t.mean();
        std::fprintf(
            stderr,
            "wayfare: %zu frames at %dx%d (3D at %.2f; %s), mean %.2f ms = %.1f fps (%.2fx "
            "60 fps), p99 %.2f ms, longest %.1f ms, peak resident %ld MB; %s\n",
            t.count(), window->width(), window->height(), double(window->renderScale()),
            window->qualitySummary().c_str(), mean, 1000.0 / mean, 1000.0 / mean / 60.0,
            t.percentile(0.99), t.longest(), peakResidentMB(), window->drawSummary().c_str());
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "wayfare: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("wayfare %s\n", WF_VERSION);
        return 0;
    }
    if (!options->verbose) Log::setStderrLevel(LogLevel::Warn);
    if (options->command == "prefs") return printPrefs(*options);

    if (options->demo) {
        // The demo is a scenario like any other: the autopilot drives the levels one by one,
        // in the window, or headless with --headless.
        if (!options->script.empty()) {
            std::fprintf(stderr, "wayfare: --demo runs its own scenario; leave out --script\n");
            return 2;
        }
        ContentSearch search = findContentDir(options->contentDir);
        if (search.found.empty()) {
            std::fprintf(stderr, "wayfare: %s\n", contentNotFound(search).c_str());
            return 2;
        }
        options->script = (search.found / "demo" / "autopilot.wfs").string();
        options->scene = "GamePlay";
    }

    GameApp app(*options);
    if (!app.init(error)) {
        std::fprintf(stderr, "wayfare: %s\n", error.c_str());
        if (!options->headless) Window::showStartError(error);
        return 2;
    }
    if (options->quality >= 0) app.engine().device().setQualityLevel(options->quality);

    if (!options->headless) return runWindow(app, *options);
    GameApp::stopOnTermination();

    if (!options->script.empty()) {
        ScriptRunner runner(app.engine(), [&app] { app.frame(); });
        if (!runner.load(options->script, error)) {
            std::fprintf(stderr, "wayfare: %s\n", error.c_str());
            return 2;
        }
        int rc = runner.run();
        if (rc != 0) std::fprintf(stderr, "wayfare: script failed: %s\n", runner.failure().c_str());
        std::fprintf(stderr, "wayfare: %lld frames, longest frame %.1f ms (frame %lld)\n",
                     app.framesRun(), app.longestFrameMs(), app.longestFrameIndex());
        return rc;
    }
    int rc = app.runHeadless();
    if (const std::string& failure = app.engine().scenes().loadFailure(); !failure.empty()) {
        std::fprintf(stderr, "wayfare: the game stopped: %s\n", failure.c_str());
        return 4;
    }
    return rc;
}
