// The level controller against the real gameplay scene: intros, engine start, pause, restart,
// leaving and the skip, frame by frame in game time.
#include "game/level/game_play.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "game/ads/ad_access.h"
#include "game/level/process_state.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/vehicle/chase_camera.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// Runs the level controller inside the real gameplay scene and checks what is shown, heard and
// stored after an exact number of frames. Tables hold the expected course of the intros and of the
// scene changes, and the tests walk through them. Each start resets the process-wide state, picks
// level and bus, builds a new engine and finds the new controller. Tests then call the
// controller's button handlers directly and let frames pass, since much of its work is done by
// timed sequences.
class Level : public ::testing::Test {
  protected:
    // Level, bus and memory size must be in place before the scene loads, because the controller
    // reads them when it starts. Calling this again in one test replaces the engine, so references
    // and pointers taken from the previous scene are no longer valid.
    void start(int level, int bus = 0, std::filesystem::path content = WF_CONTENT_DIR,
               int memoryMB = 8192) {
        registerGameComponents();
        resetProcessState();
        ads::resetForTests();
        MainMenu::levelNo = level;
        VehicleSelection::_index = bus;
        engine = std::make_unique<Engine>(EngineOptions{content});
        engine->device().setSystemMemoryMB(memoryMB);
        ASSERT_TRUE(engine->scenes().loadNow("GamePlay"));
        engine->frame();  // the scene's first frame: the controller's start
        gp = engine->findComponent<gamePlay>();
        ASSERT_NE(gp, nullptr);
    }
    // Rounds to whole frames, so 1 - 1.0 / 60 is exactly 59 frames and stops one short of a
    // second.
    void seconds(double s) {
        int n = int(std::llround(s * 60));
        for (int i = 0; i < n; ++i) engine->frame();
    }
    bool shown(SceneObject& o) { return o.activeInHierarchy(); }
    // The indexes of the entries on screen. Missing entries are passed over, so a table with a gap
    // can still be compared.
    std::set<int> visible(Table<SceneObject>& t) {
        std::set<int> out;
        for (int i = 0; i < t.size(); ++i)
            if (t.tryGet(i) && t.tryGet(i)->activeInHierarchy()) out.insert(i);
        return out;
    }
    std::unique_ptr<Engine> engine;
    gamePlay* gp = nullptr;
};

// One stretch of an intro: what is on screen for `seconds`.
struct Stretch {
    // Checks are made halfway through, so a stretch may end a little before or after the real
    // change without failing the test.
    double seconds;
    // Indexes into LevelCams and Start_Texts; an empty set means none may be visible.
    std::set<int> cams, captions;
    // A fade stays up across a cut: it begins in the last 0.9 s of one shot and goes on into the
    // next stretch.
    bool fade;
    bool ended;  // engine-start panel and chase camera up, skip control gone
    // Counts from the start of the intro, not from this stretch: in level 0 it grows from {6} to
    // {6, 7} and keeps 6 to the end.
    std::set<int> voicesStarted;
};

struct IntroCase {
    int level;
    std::vector<Stretch> stretches;
    // Each of these is checked in every stretch, so a voice that starts too early fails as surely
    // as one that never starts.
    std::set<int> voices;  // all intro voices of the level
};

// The expected course of the five intros. In level 0 the first shot runs alone for 8 s, then gets
// caption 0 and voice 6. At 18 s the fade begins, at 18.9 s camera 1 takes over, and at 28.8 s the
// engine-start panel is up. The checks fall at 4 s, 13 s, 18.45 s and so on.
const IntroCase kIntros[] = {
    {0,
     {{8, {0}, {}, false, false, {}},
      {10, {0}, {0}, false, false, {6}},
      {0.9, {0}, {0}, true, false, {6}},
      {9, {1}, {1}, true, false, {6, 7}},
      {0.9, {1}, {1}, true, false, {6, 7}},
      {1, {}, {}, true, true, {6, 7}},
      {2, {}, {}, false, true, {6, 7}}},
     {6, 7}},
    {1,
     {{10, {3}, {}, false, false, {}},
      {17, {3}, {2}, false, false, {8}},
      {1, {3}, {2}, true, false, {8}},
      {1.5, {}, {}, true, true, {8}},
      {2, {}, {}, false, true, {8}}},
     {8}},
    {2,
     {{5, {4}, {}, false, false, {}},
      {15, {5}, {3}, false, false, {9}},
      {0.9, {5}, {3}, true, false, {9}},
      {1, {6}, {4}, true, false, {9, 10}},
      {15, {6}, {4}, false, false, {9, 10}},
      {0.9, {6}, {4}, true, false, {9, 10}},
      {1, {7}, {5}, true, false, {9, 10, 11}},
      {13, {7}, {5}, false, false, {9, 10, 11}},
      {0.9, {7}, {5}, true, false, {9, 10, 11}},
      {1, {}, {}, true, true, {9, 10, 11}},
      {2, {}, {}, false, true, {9, 10, 11}}},
     {9, 10, 11}},
    {3,
     {{4, {8}, {}, false, false, {}},
      {12, {8}, {8}, false, false, {16}},
      {0.9, {8}, {8}, true, false, {16}},
      {1, {}, {}, true, true, {16}},
      {2, {}, {}, false, true, {16}}},
     {16}},
    {4,
     {{2, {9}, {}, false, false, {}},
      {15, {9}, {6}, false, false, {14}},
      {0.9, {9}, {6}, true, false, {14}},
      {1, {}, {}, true, true, {14}},
      {2, {}, {}, false, true, {14}}},
     {14}},
};

TEST_F(Level, EachIntroShowsItsShotsCaptionsAndVoicesInOrder) {
    for (const IntroCase& c : kIntros) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Four buses for five levels, so the intros between them also cover each bus; level 4 uses
        // bus 0 again.
        start(c.level, c.level % 4);
        EXPECT_TRUE(gp->skipBtn->activeInHierarchy());
        EXPECT_FALSE(gp->uiButtons->activeInHierarchy());
        EXPECT_FALSE(gp->rccCamera->activeInHierarchy());
        EXPECT_TRUE(shown(gp->Levels[c.level]));
        // Placed at the level's start (one physics step may have settled it on the ground).
        EXPECT_TRUE(nearlyEqual(gp->players[c.level % 4].position(),
                                gp->playerPositions[c.level].position(), 0.5f));
        EXPECT_TRUE(gp->gameplayAudios[0].isPlaying()) << "the level music";
        EXPECT_EQ(gamePlay::gameInstance.get(), gp);
        double t = 0;
        for (size_t s = 0; s < c.stretches.size(); ++s) {
            const Stretch& st = c.stretches[s];
            SCOPED_TRACE("stretch " + std::to_string(s) + " at " + std::to_string(t) + " s");
            // Look in the middle of the stretch, away from the frame on which it changes.
            seconds(st.seconds / 2);
            EXPECT_EQ(visible(gp->LevelCams), st.cams);
            EXPECT_EQ(visible(gp->Start_Texts), st.captions);
            // The ticket background has no column of its own in the table: it is up exactly when a
            // caption is.
            EXPECT_EQ(shown(*gp->ticketBG), !st.captions.empty());
            EXPECT_EQ(shown(*gp->screenfade), st.fade);
            EXPECT_EQ(shown(gp->panels[0]), st.ended);
            EXPECT_EQ(shown(*gp->rccCamera), st.ended);
            EXPECT_EQ(shown(*gp->skipBtn), !st.ended);
            for (int v : c.voices) {
                // Counting starts rather than asking whether it plays catches a voice played
                // twice, and still holds after a short clip has run out.
                EXPECT_EQ(gp->gameplayAudios[v].timesStarted(), st.voicesStarted.count(v) ? 1 : 0)
                    << "voice " << v;
                if (st.ended) {
                    EXPECT_FALSE(gp->gameplayAudios[v].isPlaying()) << "voice " << v;
                }
            }
            // The second half brings the clock to the boundary, so the next stretch is timed from
            // there. A 0.9 s stretch is 27 frames and 27 more, with no rounding error to build up.
            seconds(st.seconds / 2);
            t += st.seconds;
        }
        EXPECT_EQ(gp->runningSequences(), 0);
    }
}

TEST_F(Level, SceneStartSettingsFollowTheDevice) {
    struct Case {
        // 4096 MB is the last size that gets the short view distance; one megabyte more gets 600.
        int memoryMB;
        float farClip;
    } cases[] = {{2048, 150}, {4096, 150}, {4097, 600}, {16384, 600}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.memoryMB);
        start(1, 2, WF_CONTENT_DIR, c.memoryMB);
        EXPECT_EQ(gp->rccCamera->getInChildren<Camera>()->farClip, c.farClip);
        EXPECT_EQ(engine->device().targetFrameRate(), 60);
        EXPECT_TRUE(engine->device().neverSleep());
        auto* chase = gp->rccCamera->get<ChaseCamera>();
        EXPECT_EQ(chase->distance, 14);
        EXPECT_EQ(chase->height, 5.5f);
        // The scene's wiring shows the chosen bus only (VehicleIndex at start).
        for (int v = 0; v < 4; ++v) EXPECT_EQ(shown(gp->players[v]), v == 2) << v;
    }
    // Uses the scene left by the last case of the loop.
    gp->Rain();
    EXPECT_EQ(RenderSettings::of(*engine).skybox, gp->nightSkyMat);
}

// The panel closes on the first frame after startEngine(), and the next panels come a full second
// after that. So the test runs 1 frame, then 59 with nothing new, then 1 more on which both panels
// appear.
TEST_F(Level, EngineStartThenOkHandsOverTheBus) {
    for (int level : {0, 3}) {
        start(level);
        // Brings up the engine-start panel without waiting for the intro.
        gp->Skip();
        gp->startEngine();
        EXPECT_TRUE(shown(gp->panels[0])) << "the engine start waits a frame";
        engine->frame();
        EXPECT_FALSE(shown(gp->panels[0]));
        EXPECT_TRUE(gp->EngineAudio->isPlaying());
        seconds(1 - 1.0 / 60);
        EXPECT_FALSE(shown(gp->panels[4]));
        engine->frame();
        EXPECT_TRUE(shown(gp->panels[4]));
        EXPECT_TRUE(shown(gp->panels[8]));
        gp->ok();
        EXPECT_FALSE(shown(gp->panels[4]));
        EXPECT_FALSE(shown(gp->panels[8]));
        EXPECT_TRUE(shown(*gp->uiButtons));
        EXPECT_TRUE(gp->gameplayAudios[3].isPlaying());
        // The three entries of Routes checked here belong to levels 0 to 2, so for level 3 none of
        // them may be shown.
        for (int r = 0; r < 3; ++r) EXPECT_EQ(shown(gp->Routes[r]), r == level) << r;
    }
}

TEST_F(Level, TimeScaleZeroFreezesTheIntroAndThePauseKeepsTheClock) {
    start(4);
    // Half of the 2 s before caption 6. The 30 s at time scale 0 add nothing, and 1.5 s more make
    // 2.5 s of game time, enough for the caption.
    seconds(1);
    engine->clock().setTimeScale(0);
    seconds(30);
    EXPECT_TRUE(visible(gp->Start_Texts).empty()) << "caption 6 would be up after 2 s";
    engine->clock().setTimeScale(1);
    seconds(1.5);
    EXPECT_EQ(visible(gp->Start_Texts), std::set<int>{6});

    gp->pauseBtn();
    EXPECT_EQ(engine->clock().timeScale(), 1) << "pausing does not stop the clock";
    // With the clock still running, the high drag is what holds the bus back; resume() puts it
    // down to 0.01.
    EXPECT_EQ(gp->players[0].get<Rigidbody>()->drag, 10);
    EXPECT_EQ(Audio::of(*engine).masterVolume(), 0);
    EXPECT_TRUE(shown(gp->panels[7]));
    EXPECT_FALSE(shown(gp->panels[1]));
    // The loading panel gives way to the pause panel after 5 s of game time, which would not pass
    // if pausing stopped the clock.
    seconds(5);
    EXPECT_FALSE(shown(gp->panels[7]));
    EXPECT_TRUE(shown(gp->panels[1]));
    gp->resume();
    EXPECT_FLOAT_EQ(gp->players[0].get<Rigidbody>()->drag, 0.01f);
    EXPECT_EQ(Audio::of(*engine).masterVolume(), 1);
    EXPECT_TRUE(shown(gp->panels[1])) << "resume leaves the pause panel to its own close";
}

struct ChangeCase {
    const char* name;
    int level;
    std::function<void(gamePlay&)> handler;
    const char* scene;
    // The level number once the change is done. NextLevel() adds one, except after level 4, where
    // the number stays and the main menu opens.
    int levelAfter;
    // Expected both of gamePlay::ret and of the stored "MainMenu" preference, which is 1 when this
    // is true and absent when it is false.
    bool retAfter;
};

TEST_F(Level, EveryChangeShowsTheLoadingPanelForFiveSecondsFirst) {
    const ChangeCase cases[] = {
        {"restart", 2, [](gamePlay& g) { g.restartBtn(); }, "GamePlay", 2, false},
        {"restart from fail", 1, [](gamePlay& g) { g.gameRestart(); }, "GamePlay", 1, false},
        {"home", 3, [](gamePlay& g) { g.home(); }, "MainMenu", 3, false},
        {"next after level 0", 0, [](gamePlay& g) { g.NextLevel(); }, "GamePlay", 1, false},
        {"next after level 3", 3, [](gamePlay& g) { g.NextLevel(); }, "GamePlay", 4, false},
        {"next after the last level", 4, [](gamePlay& g) { g.NextLevel(); }, "MainMenu", 4, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.level);
        c.handler(*gp);
        EXPECT_TRUE(shown(gp->panels[7]));
        // 299 frames, one short of 5 s: the old scene and its controller must still be there.
        seconds(5 - 1.0 / 60);
        EXPECT_EQ(engine->scenes().activeScene(), "GamePlay");
        EXPECT_EQ(engine->findComponent<gamePlay>(), gp) << "still the same scene";
        // Allows up to 10 frames for the load. A restart loads a scene of the same name, so the
        // name alone would not show the change; a different controller also ends the wait.
        for (int i = 0; i < 10 && engine->scenes().activeScene() == "GamePlay" &&
                        engine->findComponent<gamePlay>() == gp;
             ++i)
            engine->frame();
        EXPECT_EQ(engine->scenes().activeScene(), c.scene);
        EXPECT_EQ(MainMenu::levelNo, c.levelAfter);
        EXPECT_EQ(gamePlay::ret, c.retAfter);
        EXPECT_EQ(engine->prefs().has("MainMenu"), c.retAfter);
        if (c.retAfter) {
            EXPECT_EQ(engine->prefs().getInt("MainMenu"), 1);
        }
        if (std::string(c.scene) == "GamePlay") {
            auto* fresh = engine->findComponent<gamePlay>();
            ASSERT_NE(fresh, nullptr);
            EXPECT_NE(fresh, gp);
            // The new controller does its start on this frame, and its level is checked after it.
            engine->frame();
            EXPECT_TRUE(shown(fresh->Levels[c.levelAfter])) << "the new level's intro runs";
        }
    }
}

TEST_F(Level, SkipRequestWithoutAdsOrNetwork) {
    start(0);
    LogCapture log;
    gp->skippi();  // online, no ad manager: dropped
    EXPECT_FALSE(shown(*gp->noInternetPanel));
    // The same request now takes the other branch. Being offline is told to the player with a
    // panel, while the missing ad manager above is passed over in silence.
    engine->device().setOnline(false);
    gp->skippi();
    EXPECT_TRUE(shown(*gp->noInternetPanel));
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    EXPECT_TRUE(gp->runningSequences() > 0) << "the intro goes on";
}

TEST_F(Level, SkipEndsAnyIntroAtOnceAndALateRewardStillWorks) {
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        start(level);
        // Chosen so that there is something to clear: at 12 s each of the other levels has a
        // caption up and a voice started, and in level 2 voice 10 has followed voice 9 at 20.9 s.
        seconds(level == 2 ? 22 : 12);  // level 2 is on its second shot by then
        gp->Skip();
        EXPECT_EQ(gp->runningSequences(), 0);
        EXPECT_TRUE(visible(gp->LevelCams).empty());
        EXPECT_TRUE(visible(gp->Start_Texts).empty());
        EXPECT_FALSE(shown(*gp->ticketBG));
        EXPECT_FALSE(shown(*gp->screenfade));
        EXPECT_FALSE(shown(*gp->skipBtn));
        EXPECT_TRUE(shown(gp->panels[0]));
        EXPECT_TRUE(shown(*gp->rccCamera));
        // Skipping ends the intro but does not hand over the bus; the driving buttons wait for
        // ok().
        EXPECT_FALSE(shown(*gp->uiButtons));
        // The voices of all five intros together, so one belonging to another level would be
        // noticed too.
        for (int v : {6, 7, 8, 9, 10, 11, 14, 16}) EXPECT_FALSE(gp->gameplayAudios[v].isPlaying());
    }
    // A reward after the intro: the engine-start panel comes back.
    gp->startEngine();
    // Long enough for the engine start to close panel 0 and run to its end, so the panel seen next
    // was opened by Skip().
    seconds(2);
    gp->Skip();
    EXPECT_TRUE(shown(gp->panels[0]));
    // A reward after the scene is gone reaches nothing.
    engine->scenes().loadNow("MainMenu");
    // The static handle empties itself when the scene goes, which lets a late caller find out that
    // the controller is gone. The plain gp pointer gives no such sign and must not be used from
    // here on.
    EXPECT_FALSE(gamePlay::gameInstance);
}

TEST_F(Level, AMissingTableEntryFailsTheWayTheControllerSays) {
    // The real scene, with the level-2 intro's fourth camera removed from the table.
    testing::TempDir dir;
    // The edit is made in a copy, so the real content stays as it is for the other tests.
    std::filesystem::copy(WF_CONTENT_DIR, dir.path(), std::filesystem::copy_options::recursive);
    auto file = dir / "scenes/GamePlay.json";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto from = text.find("\"LevelCams\": [");
    ASSERT_NE(from, std::string::npos);
    auto to = text.find(']', from);
    std::string seven = "\"LevelCams\": [";
    for (int i = 0; i < 7; ++i)
        seven += (i ? ", " : "") + std::string("\"/Cameras/LevelCam") + std::to_string(i) + "\"";
    // Replaces the text from the key up to, but not including, the closing bracket, which stays
    // and ends the new list of cameras 0 to 6.
    text.replace(from, to - from, seven);
    dir.write("scenes/GamePlay.json", text);

    LogCapture log;
    start(2, 0, dir.path());
    // Shows that the edited scene was the one loaded; with eight cameras the rest of the test
    // would prove nothing.
    ASSERT_EQ(gp->LevelCams.size(), 7);
    // The intro ends at the step that needs camera 7 (after 5 + 15 + 0.9 + 1 + 15 + 0.9 s).
    seconds(40);
    // Camera 7 is due at 37.8 s, so by 40 s the sequence has failed and been taken off the running
    // list. The fault ends that sequence alone and the engine goes on.
    EXPECT_EQ(gp->runningSequences(), 0);
    EXPECT_TRUE(
        log.contains("sequence 'Level3' of gamePlay on /GameController stopped: missing "
                     "content: gamePlay.LevelCams[7]: not in the scene (the table has 7 "
                     "entries)"))
        << log.dump();
    EXPECT_FALSE(shown(gp->panels[0])) << "the steps after the failing one never ran";
    // Skip swallows the same fault: it stops after the entries it could reach.
    log.clear();
    // Skip() still reaches the engine-start panel although the camera table is short, so a player
    // is not left stuck in a broken intro.
    gp->Skip();
    EXPECT_TRUE(shown(gp->panels[0]));
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
}

}  // namespace
}  // namespace wf
