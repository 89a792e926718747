// gamePlay: level start, intros, engine start, pause, restart, leaving and the intro skip.
#include "game/level/game_play.h"

#include "game/ads/ad_access.h"
#include "game/level/saved_keys.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/scene/scene_manager.h"
#include "platform/vehicle/chase_camera.h"

namespace wf {

// Runs a level from its intro to the scene change that ends it. start sets up sound, camera and
// bus and launches the intro for MainMenu::levelNo; the intro, or Skip in its place, ends at the
// engine-start panel, from which startEngine and ok lead into driving. Handlers do their immediate
// work and leave the parts that wait to a sequence. The static level and vehicle numbers choose
// entries in the scene's tables, so the order of those tables matters.
void gamePlay::describe(Describe<gamePlay>& d) {
    d.field("Levels", &gamePlay::Levels).field("players", &gamePlay::players);
    d.field("playerPositions", &gamePlay::playerPositions);
    d.field("LevelCams", &gamePlay::LevelCams).field("Start_Texts", &gamePlay::Start_Texts);
    d.field("ticketBG", &gamePlay::ticketBG).field("screenfade", &gamePlay::screenfade);
    d.field("skipBtn", &gamePlay::skipBtn).field("rccCamera", &gamePlay::rccCamera);
    d.field("uiButtons", &gamePlay::uiButtons).field("Routes", &gamePlay::Routes);
    d.field("panels", &gamePlay::panels).field("gameplayAudios", &gamePlay::gameplayAudios);
    d.field("EngineAudio", &gamePlay::EngineAudio).field("nightSkyMat", &gamePlay::nightSkyMat);
    d.field("noInternetPanel", &gamePlay::noInternetPanel);

    d.handler("rccCamComponets", &gamePlay::rccCamComponets)
        .handler("startEngine", &gamePlay::startEngine)
        .handler("ok", &gamePlay::ok)
        .handler("VehicleIndex", &gamePlay::VehicleIndex)
        .handler("Rain", &gamePlay::Rain)
        .handler("pauseBtn", &gamePlay::pauseBtn)
        .handler("resume", &gamePlay::resume)
        .handler("restartBtn", &gamePlay::restartBtn)
        .handler("gameRestart", &gamePlay::gameRestart)
        .handler("home", &gamePlay::home)
        .handler("NextLevel", &gamePlay::NextLevel)
        .handler("skippi", &gamePlay::skippi)
        .handler("Skip", &gamePlay::Skip);
    describeRoute(d);
    describeCockpit(d);
    describeWorld(d);
}

// The captions share one backdrop, so on a change the old one must be switched off before the new
// one is switched on; the other way round the new text would lose its backdrop.
void gamePlay::caption(int i, bool on) {
    ticketBG->setActive(on);
    Start_Texts[i].setActive(on);
}

void gamePlay::setBusDrag(float drag) {
    SceneObject& bus = players[VehicleSelection::_index];
    auto* body = bus.get<Rigidbody>();
    if (!body)
        throw MissingContent("gamePlay", "players", VehicleSelection::_index,
                             "the bus " + bus.path() + " has no Rigidbody");
    body->drag = drag;
}

void gamePlay::start() {
    gameInstance.reset(this);
    Device& device = engine().device();
    device.setTargetFrameRate(60);
    if (device.systemMemoryMB() <= 4096) {
        Camera* cam = rccCamera->getInChildren<Camera>();
        if (!cam) throw MissingContent("gamePlay", "rccCamera", -1, "no Camera on the rig", false);
        cam->farClip = 150;
    }
    ads::ifManager([](AdManagerSurface& a) {
        a.ShowAdMobBannerTopLeft();
        a.ShowAdMobBannerTopRight();
    });
    gameplayAudios[kLevelMusic].play();
    // pauseBtn mutes the game and the restart path reloads the scene without raising the volume,
    // so the level start has to do it.
    Audio::of(engine()).setMasterVolume(1);
    device.setNeverSleep(true);
    rccCamComponets();
    show(Levels[MainMenu::levelNo]);

    int k = MainMenu::levelNo;
    // The opening camera of each intro, by level. It must be one the intro later hides: level 3
    // gives 8, and Level4 passes camera 8 to oneShotIntro.
    static const int firstCamera[] = {0, 3, 4, 8, 9};
    // Such a level keeps the view and controls the scene opens with, since the lines below are
    // what hide them.
    if (k < 0 || k > 4) return;  // no intro for any other level number
    show(*skipBtn);
    SceneObject& bus = players[VehicleSelection::_index];
    SceneObject& place = playerPositions[k];
    bus.setPosition(place.position());
    bus.setRotation(place.rotation());
    show(LevelCams[firstCamera[k]]);
    hide(*rccCamera);
    hide(*uiButtons);
    // ok starts the route sound again once the player closes the info panels.
    gameplayAudios[kRouteSound].stop();
    switch (k) {
        case 0:
            startSequence("Level1", Level1());
            break;
        case 1:
            startSequence("Level2", Level2());
            break;
        case 2:
            startSequence("Level3", Level3());
            break;
        case 3:
            startSequence("Level4", Level4());
            break;
        case 4:
            startSequence("Level5", Level5());
            break;
    }
}

void gamePlay::rccCamComponets() {
    auto* chase = rccCamera->getInChildren<ChaseCamera>();
    if (!chase)
        throw MissingContent("gamePlay", "rccCamera", -1, "no ChaseCamera on the rig", false);
    chase->distance = 14;
    chase->height = 5.5f;
}

// Two shots, camera 0 then camera 1, with waits of 8 + 10 + 0.9 + 9 + 0.9 + 1 = 29.8 seconds. Each
// shot is taken down 0.9 seconds after the fade is shown, so that the fade can cover the change.
Sequence gamePlay::Level1() {
    co_await wait(8);
    caption(0, true);
    gameplayAudios[6].play();
    co_await wait(10);
    show(*screenfade);
    co_await wait(0.9);
    gameplayAudios[6].stop();
    caption(0, false);
    hide(LevelCams[0]);
    show(LevelCams[1]);
    gameplayAudios[7].play();
    caption(1, true);
    co_await wait(9);
    show(*screenfade);
    co_await wait(0.9);
    gameplayAudios[7].stop();
    caption(1, false);
    hide(*skipBtn);
    show(panels[kEngineStartPanel]);
    hide(LevelCams[0]);
    hide(LevelCams[1]);
    show(*rccCamera);
    co_await wait(1);
    hide(*screenfade);
}

Sequence gamePlay::Level2() {
    return oneShotIntro(10, 2, 8, 17, 3, 1, 1.5);
}

Sequence gamePlay::Level3() {
    co_await wait(5);
    show(LevelCams[5]);
    hide(LevelCams[4]);
    caption(3, true);
    gameplayAudios[9].play();
    co_await wait(15);
    // Three shots joined by fades: camera c with caption t and voice v follows the previous one.
    struct Shot {
        int camera, caption, voice;
    };
    // Entry 0 is already on screen here. Pass 0 goes from camera 5 to 6, pass 1 from 6 to 7, and
    // the lines after the loop take the last shot down.
    const Shot shots[] = {{5, 3, 9}, {6, 4, 10}, {7, 5, 11}};
    for (int i = 0; i < 2; ++i) {
        show(*screenfade);
        co_await wait(0.9);
        hide(LevelCams[shots[i].camera]);
        caption(shots[i].caption, false);
        gameplayAudios[shots[i].voice].stop();
        show(LevelCams[shots[i + 1].camera]);
        caption(shots[i + 1].caption, true);
        gameplayAudios[shots[i + 1].voice].play();
        co_await wait(1);
        hide(*screenfade);
        // This hold belongs to the shot just opened: 15 s for camera 6, 13 s for camera 7.
        co_await wait(i == 0 ? 15 : 13);
    }
    show(*screenfade);
    co_await wait(0.9);
    hide(LevelCams[7]);
    caption(5, false);
    gameplayAudios[11].stop();
    hide(*skipBtn);
    show(*rccCamera);
    show(panels[kEngineStartPanel]);
    co_await wait(1);
    hide(*screenfade);
}

Sequence gamePlay::Level4() {
    return oneShotIntro(4, 8, 16, 12, 8, 0.9, 1);
}

Sequence gamePlay::Level5() {
    return oneShotIntro(2, 6, 14, 15, 9, 0.9, 1);
}

Sequence gamePlay::oneShotIntro(double lead, int text, int voice, double hold, int camera,
                                double fadeIn, double fadeOut) {
    co_await wait(lead);
    caption(text, true);
    gameplayAudios[voice].play();
    co_await wait(hold);
    show(*screenfade);
    co_await wait(fadeIn);
    // Caption, voice and camera go only after the fadeIn wait, when the fade has had time to cover
    // the change.
    caption(text, false);
    gameplayAudios[voice].stop();
    hide(LevelCams[camera]);
    hide(*skipBtn);
    show(*rccCamera);
    show(panels[kEngineStartPanel]);
    co_await wait(fadeOut);
    hide(*screenfade);
}

void gamePlay::startEngine() {
    startSequence("engineStart", engineStart());
}

Sequence gamePlay::engineStart() {
    co_await wait(0);
    hide(panels[kEngineStartPanel]);
    hide(panels[kInfoPanel]);
    EngineAudio->play();
    co_await wait(1);
    // The info panel, hidden above, returns one second after the engine sound starts, together
    // with its companion; ok closes the pair.
    show(panels[kInfoPanel]);
    show(panels[kInfoCompanion]);
}

void gamePlay::ok() {
    hide(panels[kInfoPanel]);
    hide(panels[kInfoCompanion]);
    // Routes has entries for levels 0 to 2 only, so levels 3 and 4 must not index it.
    if (MainMenu::levelNo >= 0 && MainMenu::levelNo <= 2) show(Routes[MainMenu::levelNo]);
    show(*uiButtons);
    gameplayAudios[kRouteSound].play();
}

void gamePlay::VehicleIndex() {
    show(players[VehicleSelection::_index]);
    show(Levels[MainMenu::levelNo]);
}

void gamePlay::Rain() {
    RenderSettings::of(engine()).skybox = nightSkyMat;
}

void gamePlay::pauseBtn() {
    // Comes first because it throws when the bus has no Rigidbody: then nothing is muted and no
    // panel opens.
    setBusDrag(10);
    Audio::of(engine()).setMasterVolume(0);
    startSequence("Pausegame", Pausegame());
}

Sequence gamePlay::Pausegame() {
    show(panels[kLoadingPanel]);
    co_await wait(5);
    hide(panels[kLoadingPanel]);
    show(panels[kPausePanel]);
}

void gamePlay::resume() {
    // Sets a fixed 0.01 whatever the drag was before the pause, so a different driving drag has to
    // be changed here too.
    setBusDrag(0.01f);
    Audio::of(engine()).setMasterVolume(1);
}

void gamePlay::restartBtn() {
    gameplayAudios[19].stop();
    startSequence("Restartgame", Restartgame());
}

void gamePlay::gameRestart() {
    gameplayAudios[kRouteSound].stop();
    gameplayAudios[19].stop();
    gameplayAudios[20].stop();
    startSequence("Restartgame", Restartgame());
}

// Shared by restartBtn and gameRestart, so it hides the pause, fail and complete panels, whichever
// is open. The level number is left alone, and reloading the active scene therefore starts the
// same level.
Sequence gamePlay::Restartgame() {
    hide(panels[kPausePanel]);
    hide(panels[kFailPanel]);
    hide(panels[kCompletePanel]);
    show(panels[kLoadingPanel]);
    co_await wait(5);
    engine().scenes().loadScene(engine().scenes().activeIndex());
}

void gamePlay::home() {
    startSequence("Returnhome", Returnhome());
}

Sequence gamePlay::Returnhome() {
    hide(panels[kEngineStartPanel]);
    hide(panels[kPausePanel]);
    hide(panels[kFailPanel]);
    hide(panels[kCompletePanel]);
    show(panels[kLoadingPanel]);
    co_await wait(5);
    engine().scenes().loadSceneAsync("MainMenu");
}

void gamePlay::NextLevel() {
    hide(panels[kPausePanel]);
    hide(panels[kFailPanel]);
    hide(panels[kCompletePanel]);
    gameplayAudios[kFinishMusic].stop();
    startSequence("Next", Next());
}

Sequence gamePlay::Next() {
    show(panels[kLoadingPanel]);
    co_await wait(5);
    if (MainMenu::levelNo < 4) {
        // Raised before the load because the new scene's start reads it: from 3 it becomes 4, the
        // last level. At 4 the other branch goes to the menu.
        ++MainMenu::levelNo;
        engine().scenes().loadScene("GamePlay");
    } else {
        ret = true;
        Audio::of(engine()).setPaused(false);
        engine().scenes().loadScene("MainMenu");
        engine().prefs().setInt(keys::MainMenu, 1);
    }
}

// Skips nothing itself: it asks for the rewarded video, or shows the no-internet panel when
// offline. Skip is the handler that ends the intro.
void gamePlay::skippi() {
    Device& device = engine().device();
    if (device.online()) {
        ads::ifManager([](AdManagerSurface& a) { a.ShowRewardedVideoAd(); });
    } else {
        show(*noInternetPanel);
    }
}

void gamePlay::Skip() {
    try {
        // Has to come first: an intro left waiting would resume later and bring back its captions,
        // voices or cameras.
        stopAllSequences();
        show(*rccCamera);
        show(panels[kEngineStartPanel]);
        hide(*skipBtn);
        struct Takedown {
            std::vector<int> cams, texts, voices;
        };
        // One row per level, 0 to 4: cameras, captions, voices. A row names all of these that the
        // level's intro can switch on, because a skip can come during any shot; level 2 lists
        // cameras 4 to 7 for that reason. A change to an intro's indexes must be repeated here.
        static const Takedown takedowns[] = {
            {{0, 1}, {0, 1}, {6, 7}}, {{3}, {2}, {8}},  {{4, 5, 6, 7}, {3, 4, 5}, {9, 10, 11}},
            {{8}, {8}, {16}},         {{9}, {6}, {14}},
        };
        int k = MainMenu::levelNo;
        if (k < 0 || k > 4) return;
        const Takedown& t = takedowns[k];
        hide(*ticketBG);
        for (int i : t.texts) hide(Start_Texts[i]);
        for (int i : t.cams) hide(LevelCams[i]);
        hide(*screenfade);
        for (int i : t.voices) gameplayAudios[i].stop();
    } catch (...) {
        // By design: a skip that meets missing content (or a controller whose scene is gone)
        // leaves its remaining steps undone and reports nothing.
    }
}

}  // namespace wf
