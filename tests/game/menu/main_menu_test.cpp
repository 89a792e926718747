// The main menu: quality by memory, level buttons, balance texts, weather, volume, links, exit.
#include "game/menu/main_menu.h"

#include "game/level/game_play.h"
#include "game/level/process_state.h"
#include "game/level/saved_keys.h"
#include "game/menu/controls_change.h"
#include "platform/anim/animator.h"
#include "platform/vehicle/vehicle_controls.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

// Runs MainMenu in a small generated scene, with facts planted in the store or on the device
// before the start, or with handlers called as bound buttons would call them. The results are read
// from buttons, texts, panels, audio channels and the device. Weather, level number and balance
// are static members that outlive an engine, as is gamePlay::ret, so process state is reset before
// an engine is built. One test leaves the generated scene aside and loads the shipped menu, to
// check that its garage button is wired to the same parameter.
const LocalTime kBase = testing::at("2026-03-10T12:00:00");

std::string menuScene() {
    // The starting values are chosen so that a change shows: the level buttons begin disabled with
    // their Lock visible, and the sliders stand at 0.2 and 0.3 rather than 1. The null in
    // scoreTexts is a gap that the balance update must step over to reach S2. The fields music and
    // sound are the sliders, while Music and Sound are the audio sources, so the case of the first
    // letter matters.
    return R"([{"name": "M", "components": [{"type": "MainMenu", "loading": "/M/Loading",
        "mainmenuPanel": "/M/Main", "exitPanel": "/M/Exit", "levels": )" +
           testing::refs("/M/L", 4) + R"(,
        "music": "/M/MusicSlider", "sound": "/M/SoundSlider", "Music": "/M/Music", "Sound": "/M/Sound",
        "nameInputField": "/M/Name", "companyInputField": "/M/Company", "saveBtn": "/M/Save",
        "busmode": "/M/BusMode", "scoreTexts": ["/M/S0", null, "/M/S2"],
        "rateUsUrl": "https://example.org/rate", "privacyPolicyUrl": "file:///etc/passwd"}],
      "children": [{"name": "Loading", "active": false}, {"name": "Main", "active": false},
        {"name": "Exit", "active": false},
        )" +
           testing::numbered("L", 4, R"([{"type": "Button", "interactable": false}])",
                             R"([{"name": "Lock"}])") +
           R"(,
        {"name": "MusicSlider", "components": [{"type": "Slider", "value": 0.2}]},
        {"name": "SoundSlider", "components": [{"type": "Slider", "value": 0.3}]},
        {"name": "Music", "components": [{"type": "AudioSource"}]},
        {"name": "Sound", "components": [{"type": "AudioSource"}]},
        {"name": "Name", "components": [{"type": "InputField"}]},
        {"name": "Company", "components": [{"type": "InputField"}]},
        {"name": "Save", "components": [{"type": "Button"}]},
        {"name": "BusMode", "components": [{"type": "Button"},
          {"type": "Animator", "defaultState": "Pulse", "loops": ["Pulse"],
           "transitions": ["Pulse -> Still: Stopped", "Still -> Pulse: !Stopped"]},
          {"type": "AnimTrack", "clip": "Pulse", "target": "Shine", "property": "active",
           "keys": [0, 0, 0.5, 1, 1, 0]},
          {"type": "AnimTrack", "clip": "Still", "target": "Shine", "property": "active", "keys": [0, 0]}],
         "children": [{"name": "Shine", "active": false}]},
        {"name": "S0", "components": [{"type": "Text"}]}, {"name": "S2", "components": [{"type": "Text"}]}]}])";
}

TEST(MainMenu, StartSetsTheDeviceQualityLevelByMemory) {
    // Each pair is memory in MB and the expected level, taken on both sides of each limit: 2048
    // still gives 2 and 2049 gives 4, 4096 still gives 4 and 4097 gives 3. The level does not
    // simply rise with memory, so the middle band has the highest number.
    const int cases[][2] = {{512, 2}, {2048, 2}, {2049, 4}, {4096, 4}, {4097, 3}, {16384, 3}};
    for (auto& c : cases) {
        SCOPED_TRACE(c[0]);
        testing::MenuWorld w;
        // The memory has to be set in the hook, because w.start also runs the first frame, in
        // which the menu reads it.
        w.start(menuScene(), kBase, [&](Engine& e) { e.device().setSystemMemoryMB(c[0]); });
        EXPECT_EQ(w.engine->device().qualityLevel(), c[1]);
    }
}

TEST(MainMenu, StartUnlocksTheOpenedLevelsOnly) {
    // "Levels"+i per button (-1 absent) against the buttons then selectable.
    struct Case {
        int keys[5];
        bool open[4];
    };
    // A level opens on the value 1; 0, 2 and a missing key leave it closed. Each button goes by
    // its own key, so {1, 2, 1, -1, 1} opens buttons 0 and 2 although 1 stays closed between them.
    // The fifth key has no button and must not disturb the other four.
    const Case cases[] = {
        {{-1, -1, -1, -1, -1}, {false, false, false, false}},
        {{1, -1, -1, -1, -1}, {true, false, false, false}},
        {{1, 1, 0, -1, -1}, {true, true, false, false}},
        {{1, 2, 1, -1, 1}, {true, false, true, false}},
        {{1, 1, 1, 1, 1}, {true, true, true, true}},
    };
    for (auto& c : cases) {
        testing::MenuWorld w;
        // A -1 is skipped rather than stored, so that the key is really absent at the start.
        for (int i = 0; i < 5; ++i)
            if (c.keys[i] >= 0) w.prefs().setInt(keys::levels(i), c.keys[i]);
        w.start(menuScene(), kBase);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            std::string p = "/M/L" + std::to_string(i);
            EXPECT_EQ(w.comp<Button>(p).interactable, c.open[i]);
            EXPECT_EQ(w.obj(p + "/Lock").activeSelf(), !c.open[i]);
        }
    }
}

TEST(MainMenu, StartShowsTheBalanceAndResetsSlidersAndTime) {
    testing::MenuWorld w;
    w.prefs().setInt(keys::sco, 1234);
    w.start(menuScene(), kBase);
    auto& m = w.get<MainMenu>();
    EXPECT_EQ(MainMenu::gameScore, 1234);
    EXPECT_EQ(w.comp<Text>("/M/S0").text, "1234$");
    EXPECT_EQ(w.comp<Text>("/M/S2").text, "1234$");
    // No volume is saved in this test, so both sliders leave their scene values and go to full.
    EXPECT_EQ(m.music->value, 1);
    EXPECT_EQ(m.sound->value, 1);
    EXPECT_EQ(w.engine->clock().timeScale(), 1);
    EXPECT_TRUE(w.engine->device().neverSleep());
    EXPECT_FALSE(w.obj("/M/Main").activeSelf()) << "ret unset leaves the panel as it was";

    // The scene gives the Save button no handler, so a click that fills both saved names also
    // shows that the menu connected the button itself.
    w.comp<InputField>("/M/Name").type("Ada");
    w.comp<InputField>("/M/Company").type("Ada Coaches");
    ASSERT_TRUE(w.comp<Button>("/M/Save").click());
    EXPECT_EQ(m.savedName, "Ada");
    EXPECT_EQ(m.savedCompanyName, "Ada Coaches");
}

// Mends: the saved volumes are the mix and the sliders' positions at start (not 1), and the
// silence a pause left behind ends when the menu starts.
TEST(MainMenu, StartAppliesTheSavedVolumesAndRestoresTheMasterVolume) {
    testing::MenuWorld w;
    w.prefs().setFloat(keys::Music, 0.2f);
    // A saved 0 is a choice of silence and must not be taken for a missing key, which would put
    // the slider at 1.
    w.prefs().setFloat(keys::Sound, 0.0f);
    w.start(menuScene(), kBase, [](Engine& e) { Audio::of(e).setMasterVolume(0); });
    auto& m = w.get<MainMenu>();
    Audio& audio = Audio::of(*w.engine);
    EXPECT_FLOAT_EQ(m.music->value, 0.2f);
    EXPECT_FLOAT_EQ(m.sound->value, 0.0f);
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Music), 0.2f);
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Effects), 0.0f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f);
}

// Mend: a claim or a purchase changes "sco" while the menu runs; every balance text shows it by
// the next frame (they kept the value read at start).
TEST(MainMenu, BalanceTextsFollowTheBalanceWhileTheMenuRuns) {
    testing::MenuWorld w;
    w.start(menuScene(), kBase);
    EXPECT_EQ(w.comp<Text>("/M/S0").text, "0$");
    // No handler is called after this write: the menu has to notice the new balance in its own
    // frame update and bring the texts and the static gameScore along.
    w.prefs().setInt(keys::sco, 300);
    w.frames(1);
    EXPECT_EQ(w.comp<Text>("/M/S0").text, "300$");
    EXPECT_EQ(w.comp<Text>("/M/S2").text, "300$");
    EXPECT_EQ(MainMenu::gameScore, 300);
}

TEST(MainMenu, AQualityLevelThePlayerChoseOutranksTheMemoryGuess) {
    testing::MenuWorld w;
    // The fixture does not apply saved settings by itself, so the test sets both the key and the
    // device level, as a real start would leave them. By memory alone, 1024 MB would give level 2.
    w.prefs().setInt(keys::Quality, 5);
    w.start(menuScene(), kBase, [](Engine& e) {
        e.device().setSystemMemoryMB(1024);
        e.device().setQualityLevel(5);
    });
    EXPECT_EQ(w.engine->device().qualityLevel(), 5);
}

TEST(MainMenu, HandlersSetWeatherVolumeControlsPanelsAndLinks) {
    testing::MenuWorld w;
    w.start(menuScene(), kBase);
    auto& m = w.get<MainMenu>();
    EXPECT_FALSE(MainMenu::snowy || MainMenu::rainy || MainMenu::sunny);
    struct W {
        void (MainMenu::*fn)();
        bool snow, rain, sun;
    };
    // The handlers run one after another on the same flags, so each one finds the previous weather
    // still set and has to clear it as well as set its own.
    const W weather[] = {{&MainMenu::snowBtn, true, false, false},
                         {&MainMenu::rainBtn, false, true, false},
                         {&MainMenu::sunBtn, false, false, true}};
    for (auto& c : weather) {
        (m.*c.fn)();
        EXPECT_EQ(MainMenu::snowy, c.snow);
        EXPECT_EQ(MainMenu::rainy, c.rain);
        EXPECT_EQ(MainMenu::sunny, c.sun);
    }
    // The sliders set the whole mix's music and sound parts, the menu's own sources included.
    Audio& audio = Audio::of(*w.engine);
    // The handlers take no argument: they read the slider, then write both the saved key and the
    // audio channel. The sound slider drives the channel called Effects.
    m.music->value = 0.25f;
    m.MusicControl();
    EXPECT_FLOAT_EQ(w.prefs().getFloat(keys::Music), 0.25f);
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Music), 0.25f);
    m.sound->value = 0.75f;
    m.SoundControl();
    EXPECT_FLOAT_EQ(w.prefs().getFloat(keys::Sound), 0.75f);
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Effects), 0.75f);
    // The slider must count once for the menu's own source, through the channel, and not a second
    // time in the source's own volume.
    EXPECT_FLOAT_EQ(audio.effectiveVolume(*m.Sound), 0.75f);

    EXPECT_FALSE(VehicleControls::preferredMode(*w.engine).has_value())
        << "no choice until one is made";
    m.Steering();
    // The wheel is stored as 1 and the touch buttons as 0. The fallback -1 is neither, which keeps
    // a stored 0 apart from a missing key.
    EXPECT_EQ(w.prefs().getInt(keys::MobileControl, -1), 1);
    EXPECT_EQ(VehicleControls::preferredMode(*w.engine), Vehicle::ControlMode::SteeringWheel);
    m.Touch();
    EXPECT_EQ(w.prefs().getInt(keys::MobileControl, -1), 0);
    EXPECT_EQ(VehicleControls::preferredMode(*w.engine), Vehicle::ControlMode::TouchButtons);

    // The two handlers swap the exit panel and the main panel. Main begins inactive in this scene,
    // so it first becomes visible through NoQuit.
    m.mainback();
    EXPECT_TRUE(w.obj("/M/Exit").activeSelf());
    EXPECT_FALSE(w.obj("/M/Main").activeSelf());
    m.NoQuit();
    EXPECT_FALSE(w.obj("/M/Exit").activeSelf());
    EXPECT_TRUE(w.obj("/M/Main").activeSelf());

    m.rateUS();
    EXPECT_EQ(w.engine->device().lastOpenedLink(), "https://example.org/rate");
    // A refusal shows as the previous link still being the last one opened, so rateUS has to run
    // before this call.
    m.privacyPolicy();  // not http(s): refused
    EXPECT_EQ(w.engine->device().lastOpenedLink(), "https://example.org/rate");

    m.selectLevel(3);
    EXPECT_EQ(MainMenu::levelNo, 3);
    // The quit arrives as a request noted on the device, so the test process itself goes on.
    m.Exit();
    EXPECT_TRUE(w.engine->device().quitRequested());
}

TEST(MainMenu, TheGarageStopsTheAttentionPulseAndLeavingItRestartsIt) {
    testing::MenuWorld w;
    w.start(menuScene(), kBase);
    auto& m = w.get<MainMenu>();
    auto& anim = w.comp<Animator>("/M/BusMode");
    SceneObject& shine = w.obj("/M/BusMode/Shine");
    // Over the next two seconds: the frames the shine was on, and whether the state held.
    auto shineFrames = [&](const char* state) {
        int on = 0;
        // 120 frames cover two loops of the one-second Pulse clip, whose keys turn Shine on at 0.5
        // and off at 1; a running pulse therefore counts about 60.
        for (int i = 0; i < 120; ++i) {
            w.frames(1);
            // The -1 lies outside every accepted range, so a wrong state fails even if the number
            // of lit frames would have fitted.
            if (anim.state() != state) return -1;
            on += shine.activeSelf();
        }
        return on;
    };
    // Half of each second, give or take a frame where the clip time meets the key.
    EXPECT_NEAR(shineFrames("Pulse"), 60, 2);
    struct Step {
        void (MainMenu::*handler)();
        const char* state;
        int shine;
    };
    // Some steps repeat a state that already holds: busMode twice in a row must not toggle the
    // pulse back on, and modeback after MainNext must leave it running.
    const Step steps[] = {{&MainMenu::busMode, "Still", 0},   {&MainMenu::levelBack, "Pulse", 60},
                          {&MainMenu::busMode, "Still", 0},   {&MainMenu::busMode, "Still", 0},
                          {&MainMenu::MainNext, "Pulse", 60}, {&MainMenu::modeback, "Pulse", 60}};
    for (const Step& s : steps) {
        (m.*s.handler)();
        // The Still steps allow no deviation. With a tolerance of 2, the -1 that reports a wrong
        // state would pass as close enough to 0.
        EXPECT_NEAR(shineFrames(s.state), s.shine, s.shine ? 2 : 0) << s.state;
    }
}

// The shipped menu's garage button carries the pulse under the parameter the menu sets.
TEST(MainMenu, TheShippedGarageButtonPulsesUntilTheGarageOpens) {
    // MenuWorld does these two steps for the other tests; here the engine is built by hand because
    // it reads the shipped content folder.
    registerGameComponents();
    resetProcessState();
    Engine e(EngineOptions{WF_CONTENT_DIR});
    // Together these keys form a finished profile. The garage button sits under the main panel,
    // and its Animator runs only once that panel is shown.
    e.prefs().setString(keys::UserName, "Ada");
    e.prefs().setString(keys::CompanyName, "Ada Coaches");
    e.prefs().setInt(keys::SelectedIndex, 0);
    ASSERT_TRUE(e.scenes().loadNow("MainMenu"));
    e.frame();  // the starts: the profile shows the main panel
    e.frame();  // the panel's first frame: the Animator's first clip
    SceneObject* button = e.find("/Canvas/MainMenuPanel/BusMode");
    ASSERT_NE(button, nullptr);
    auto* anim = button->get<Animator>();
    ASSERT_NE(anim, nullptr);
    auto* menu = e.findComponent<MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(anim->state(), "Pulse");
    // The handler only sets the parameter; the Animator takes the transition in the following
    // frame, so each check needs a frame before it.
    menu->busMode();
    e.frame();
    EXPECT_EQ(anim->state(), "Still");
    menu->MainNext();
    e.frame();
    EXPECT_EQ(anim->state(), "Pulse");
}

TEST(MainMenu, ReturningAfterTheLastLevelShowsTheMainPanel) {
    testing::MenuWorld w;
    w.start(menuScene(), kBase);  // a fresh process: ret unset
    // The flag has to be set after w.start, which resets process state first; that is why the
    // menu's start is then called a second time by hand.
    gamePlay::ret = true;
    w.get<MainMenu>().start();
    EXPECT_TRUE(w.obj("/M/Main").activeSelf());
    // The flag is static and outlives this engine, so it is put back for whatever runs later in
    // the process.
    gamePlay::ret = false;
}

TEST(MainMenu, PlayShowsLoadingThenLoadsTheGameAfterFiveSeconds) {
    testing::MenuWorld w;
    w.start(menuScene(), kBase);
    w.get<MainMenu>().NextLevel();
    EXPECT_TRUE(w.obj("/M/Loading").activeSelf());
    // At 60 frames a second, 299 frames end just short of five seconds, when the only load counted
    // is the fixture's own; two more frames cross the limit and start the second.
    w.frames(299);
    EXPECT_EQ(w.engine->scenes().loadsStarted(), 1);
    w.frames(2);
    EXPECT_EQ(w.engine->scenes().loadsStarted(), 2);
}

}  // namespace
}  // namespace wf
