// GameApp: wiring of options into the engine, and the headless frame loop.
#include "app/game_app.h"

#include <chrono>
#include <csignal>

#include "app/content_dir.h"
#include "game/level/process_state.h"
#include "game/menu/game_settings.h"
#include "game/menu/main_menu.h"
#include "game/register.h"
#include "game/showcase/cursors.h"
#include "platform/ads/ads_sdk.h"
#include "platform/ads/consent_sdk.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"

namespace wf {

GameApp::GameApp(Options options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    // Scenes go before the store they may still write to.
    engine_.reset();
    if (store_) store_->save();
    store_.reset();  // before the lock goes
}

bool GameApp::init(std::string& error) {
    registerGameComponents();
    resetProcessState();
    if (options_.level >= 0) MainMenu::levelNo = options_.level;
    if (!options_.weather.empty()) {
        MainMenu::snowy = options_.weather == "snow";
        MainMenu::rainy = options_.weather == "rain";
        MainMenu::sunny = options_.weather == "sun";
    }

    ContentSearch search = findContentDir(options_.contentDir);
    if (search.found.empty()) {
        error = contentNotFound(search);
        return false;
    }
    std::filesystem::path content = search.found;

    std::filesystem::path dataDir = options_.dataDir.empty()
                                        ? PrefStore::defaultDataDir()
                                        : std::filesystem::path(options_.dataDir);
    // One game per folder: a second copy with its own cache would undo the first one's saves.
    lock_ = DataDirLock::acquire(dataDir, error);
    if (!lock_) return false;
    store_ = PrefStore::open(dataDir / PrefStore::kFileName);

    engine_ = std::make_unique<Engine>(EngineOptions{content});
    engine_->setPrefs(store_.get());
    GameSettings::applySaved(*engine_);
    Device& device = engine_->device();
    if (!options_.clock.empty()) {
        std::string why;
        auto t = parseClockTime(options_.clock, why);
        if (!t) {
            error = "--clock wants a local time like 2026-12-23T08:00:00, not '" + options_.clock +
                    "': " + why;
            return false;
        }
        device.setClock(*t);
    }
    if (options_.seed) device.seed(*options_.seed);
    device.setOnline(!options_.offline);
    device.setLinksEnabled(!options_.headless);
    AdsSdk& ads = AdsSdk::of(*engine_);
    ads.config().fill = options_.ads == "nofill" ? AdsFill::Never
                        : options_.ads == "fail" ? AdsFill::Fail
                                                 : AdsFill::Always;
    if (options_.seed) ads.setSeed(*options_.seed);
    // Headless, the consent form is answered yes at once; the window asks the player.
    ConsentSdk::of(*engine_).config().answer = ConsentAnswer::Consent;

    auto& list = engine_->scenes().sceneList();
    if (list.empty()) {
        error = "the scene list in " + (content / "scenes" / "scenes.json").string() + " is empty";
        return false;
    }
    std::string first = options_.scene.empty() ? list.front() : options_.scene;
    if (!engine_->scenes().loadNow(first)) {
        error = "the scene '" + first + "' does not load (see the log above)";
        return false;
    }
    // The pointer's pictures follow the player everywhere; a run started past the start-up
    // scene, which holds them, gets its own.
    if (!Cursors::instance) engine_->createObject("Pointer").add<Cursors>();
    return true;
}

namespace {
volatile std::sig_atomic_t gTerminated = 0;
extern "C" void onTermination(int) {
    gTerminated = 1;
}
}  // namespace

void GameApp::stopOnTermination() {
    struct sigaction sa {};
    sa.sa_handler = onTermination;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool GameApp::terminationRequested() {
    return gTerminated != 0;
}

void GameApp::frame() {
    if (gTerminated && !engine_->device().quitRequested()) {
        Log::info("asked to stop (SIGTERM or SIGINT): quitting", "app");
        engine_->device().requestQuit();
    }
    auto t0 = std::chrono::steady_clock::now();
    engine_->frame();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++frames_;
    if (ms > longestMs_) {
        longestMs_ = ms;
        longestIndex_ = frames_;
    }
}

int GameApp::runHeadless() {
    // A failed scene load ends the run: the game cannot go on without that scene.
    while (!engine_->device().quitRequested() && engine_->scenes().loadFailure().empty()) {
        if (options_.frames >= 0 && frames_ >= options_.frames) break;
        frame();
    }
    Log::info("headless run: " + std::to_string(frames_) + " frames, scene '" +
                  engine_->scenes().activeScene() + "', longest frame " +
                  std::to_string(longestMs_) + " ms (frame " + std::to_string(longestIndex_) + ")",
              "app");
    return 0;
}

}  // namespace wf
