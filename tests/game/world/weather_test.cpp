// SkyboxManager, MaterialChanger and Lightning on a small weather scene: the three weathers at
// level start, the turning sky, the snow look and the storm's timings.
#include <gtest/gtest.h>

#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/world/lightning.h"
#include "game/world/material_changer.h"
#include "game/world/skybox_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/render/render_settings.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

using testing::MenuWorld;

// The rig's first two children are the camera's weather objects; child 3 of each bus is the
// bus's. The sun starts hidden so that "unchanged" and "shown" tell apart.
std::string weatherScene(const std::string& busChildren = R"([{"name": "C0"}, {"name": "C1"},
        {"name": "C2"}, {"name": "Rain", "active": false}, {"name": "C4"}])") {
    // The scene's own look is easy to tell from any weather's: fog off, red and at density 0.02,
    // with a sky no weather uses. Both buses get the same children, so a test can take away the
    // weather object by passing a shorter list. gamePlay is disabled and serves as the holder of
    // the buses, rig, sun and night sky that SkyboxManager reaches through its game field.
    return R"([
      {"name": "Look", "components": [{"type": "SceneLook", "skybox": "sky/scene", "fog": false,
                                       "fogDensity": 0.02, "fogColor": [1, 0, 0, 1]}]},
      {"name": "Sun", "active": false, "components": [{"type": "Light"}]},
      {"name": "RccCamera", "children": [
        {"name": "Snowfall", "active": false}, {"name": "SnowNear", "active": false},
        {"name": "Camera", "components": [{"type": "Camera"}]}]},
      {"name": "Players", "children": [
        {"name": "Bus0", "children": )" +
           busChildren + R"(},
        {"name": "Bus1", "children": )" +
           busChildren + R"(}]},
      {"name": "GameController", "components": [
        {"type": "gamePlay", "enabled": false, "players": ["/Players/Bus0", "/Players/Bus1"],
         "rccCamera": "/RccCamera", "directionlight": "/Sun", "nightSkyMat": "sky/night"},
        {"type": "SkyboxManager", "game": "/GameController", "scrollSpeed": 0.5,
         "rainSkyMat": "sky/rain", "daySkyMat": "sky/day", "snowSkyMat": "sky/snow"}]}
    ])";
}

// The flags to set in the menu, followed by the sky and the active flags expected after the start.
struct WeatherCase {
    const char* name;
    bool snowy, rainy, sunny;
    const char* sky;
    bool sun, cameraObjects, busObject;
};

// Tests pick rows by index, so the order matters: 0 none, 1 snow, 2 rain, 3 sun. Since the sun
// starts hidden, false for snow means left alone, and true for rain means switched on.
const WeatherCase kWeathers[] = {
    {"none", false, false, false, "sky/scene", false, false, false},
    {"snow", true, false, false, "sky/snow", false, true, false},
    {"rain", false, true, false, "sky/rain", true, false, true},
    {"sun", false, false, true, "sky/day", true, false, false},
};

class Weather : public ::testing::Test {
  protected:
    // Writes the statics in the start's hook, so the first frame already sees them. All three
    // weather flags are set each time, so a case can't inherit one from the case before.
    void start(const WeatherCase& w, int bus = 1, const std::string& scene = weatherScene()) {
        world.start(scene, testing::at("2026-12-24T09:00:00"), [&](Engine&) {
            MainMenu::snowy = w.snowy;
            MainMenu::rainy = w.rainy;
            MainMenu::sunny = w.sunny;
            VehicleSelection::_index = bus;
        });
    }
    RenderSettings& look() { return RenderSettings::of(*world.engine); }
    // Reads the object's own flag, whatever its parents are.
    bool on(const std::string& path) { return world.obj(path).activeSelf(); }
    MenuWorld world;
};

TEST_F(Weather, EachWeatherSetsItsSkyLightAndObjectsAndEveryLevelOpensInTheLightFog) {
    for (const WeatherCase& w : kWeathers) {
        SCOPED_TRACE(w.name);
        LogCapture log;
        start(w);
        EXPECT_EQ(look().skybox, w.sky);
        // The chosen weather's sky also becomes the default, which is the one RestoreDefaultSky
        // goes back to.
        EXPECT_EQ(world.get<SkyboxManager>().defaultSkybox, w.sky);
        // The light fog, rain included: the rain fog waits for the rain button.
        EXPECT_TRUE(look().fog);
        // Holds for the case without weather too: the scene's red fog, switched off at 0.02, is
        // replaced there as well.
        EXPECT_FLOAT_EQ(look().fogDensity, 0.0008f);
        EXPECT_EQ(look().fogColor, (Color{219 / 255.f, 216 / 255.f, 216 / 255.f, 1}));
        EXPECT_EQ(on("/Sun"), w.sun);
        EXPECT_EQ(on("/RccCamera/Snowfall"), w.cameraObjects);
        EXPECT_EQ(on("/RccCamera/SnowNear"), w.cameraObjects);
        EXPECT_TRUE(on("/RccCamera/Camera")) << "only the first two children are weather";
        EXPECT_EQ(on("/Players/Bus1/Rain"), w.busObject) << "the chosen bus's child 3";
        EXPECT_FALSE(on("/Players/Bus0/Rain")) << "the other bus keeps its own";
        EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    }
}

TEST_F(Weather, TheRainButtonLaterBringsTheRainFogAndSnowLeavesFogAndSunAlone) {
    start(kWeathers[2]);
    world.get<SkyboxManager>().rainGameBtn();
    EXPECT_FLOAT_EQ(look().fogDensity, 0.004f);
    EXPECT_EQ(look().fogColor, (Color{90 / 255.f, 115 / 255.f, 140 / 255.f, 1}));
    // The other buttons do nothing while their weather was not chosen.
    world.get<SkyboxManager>().snowGameBtn();
    world.get<SkyboxManager>().sunGameBtn();
    EXPECT_EQ(look().skybox, "sky/rain");

    // Rain has switched the sun on. Hiding it by hand lets the check below tell "left as it was"
    // from "switched on".
    world.obj("/Sun").setActive(false);
    // Called directly, this works although snow was not chosen; the check for the chosen weather
    // belongs to the button method that did nothing above.
    world.get<SkyboxManager>().SetSnowSky();
    EXPECT_EQ(look().skybox, "sky/snow");
    EXPECT_FLOAT_EQ(look().fogDensity, 0.004f) << "snow keeps the fog";
    EXPECT_FALSE(on("/Sun")) << "snow keeps the sun as it was";
    EXPECT_TRUE(on("/RccCamera/Snowfall"));
    EXPECT_FALSE(on("/Players/Bus1/Rain"));
}

TEST_F(Weather, RestoreDefaultSkyGivesBackTheWeathersSkyNotTheScenes) {
    start(kWeathers[1]);
    world.get<gamePlay>().Rain();  // the night sky
    EXPECT_EQ(look().skybox, "sky/night");
    // The night sky changed what is shown but not the stored default, so the snow sky comes back
    // and not the scene's own.
    world.get<SkyboxManager>().RestoreDefaultSky();
    EXPECT_EQ(look().skybox, "sky/snow");
}

TEST_F(Weather, TheSkyTurnsByScrollSpeedPerGameSecondAndStopsWithTheClock) {
    start(kWeathers[2]);
    Engine& e = *world.engine;
    world.frames(120);
    EXPECT_NEAR(look().skyRotation, e.clock().time() * 0.5, 1e-3);
    // The start's frame and these 120 make 121 frames, so the angle is 121 / 60 * 0.5, about
    // 1.008. The check before this one ties the angle to the clock, and this one ties it to the
    // number of frames.
    EXPECT_NEAR(look().skyRotation, (121.0 / 60.0) * 0.5, 1e-3);
    float before = look().skyRotation;
    // Frames go on running at a time scale of 0, but game time stands still and the sky with it.
    e.clock().setTimeScale(0);
    world.frames(90);
    EXPECT_FLOAT_EQ(look().skyRotation, before);
    e.clock().setTimeScale(1);
    world.frames(60);
    EXPECT_NEAR(look().skyRotation - before, 0.5, 1e-3) << "one more game second";
}

TEST_F(Weather, RainAndSnowTurnTheSkyAtOnceAndSunDoesNot) {
    start(kWeathers[0]);
    world.frames(59);  // game time 1 s
    auto& sky = world.get<SkyboxManager>();
    // Holds the operation as a member pointer, so all three can go through the same steps.
    struct Case {
        void (SkyboxManager::*op)();
        const char* sky;
        bool turnsAtOnce;
    };
    const Case cases[] = {{&SkyboxManager::SetrainSky, "sky/rain", true},
                          {&SkyboxManager::SetSnowSky, "sky/snow", true},
                          {&SkyboxManager::SetDaySky, "sky/day", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sky);
        // Lets the sky turn on under the previous case, so that each operation starts from a
        // different angle: the expected values are 0.75, 1 and 1.25.
        world.frames(30);
        (sky.*c.op)();
        ASSERT_EQ(look().skybox, c.sky);
        // No frame runs between the operation and this check, so the angle seen is what the
        // operation itself left.
        float expected = float(world.engine->clock().time() * 0.5);
        if (c.turnsAtOnce)
            EXPECT_FLOAT_EQ(look().skyRotation, expected);
        else
            EXPECT_NE(look().skyRotation, expected)
                << "the day sky keeps its own angle until the frame's turn";
    }
}

TEST_F(Weather, MissingWeatherContentEndsTheOperationSilently) {
    // Buses with only two children: the bus object step fails.
    LogCapture log;
    start(kWeathers[2], 1, weatherScene(R"([{"name": "C0"}, {"name": "C1"}])"));
    // The sky and the sun are set before the bus's child 3 is looked up, so they stay although
    // that lookup finds nothing.
    EXPECT_EQ(look().skybox, "sky/rain") << "the steps before the failing one stay done";
    EXPECT_TRUE(on("/Sun"));
    EXPECT_FLOAT_EQ(look().fogDensity, 0.0008f) << "the start's block goes on to the light fog";
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();

    // A bus index with no bus: the same.
    start(kWeathers[3], 7);
    // The scene has two buses, so index 7 finds none, but the day sky is already in place by then.
    EXPECT_EQ(look().skybox, "sky/day");
    EXPECT_FALSE(on("/RccCamera/Snowfall"));
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
}

// --- MaterialChanger ---

TEST(MaterialChanger, EverySlotBecomesSnowAndACallBeforeItsFirstFrameStillFindsThem) {
    MenuWorld world;
    // The roof uses Tile in two of its slots, to show that slots are handled one by one and not by
    // distinct material. The shed is inactive, so its component has not run when the test calls
    // it.
    world.start(R"([
      {"name": "Materials", "children": [
        {"name": "Tile", "components": [{"type": "Material", "color": [0.6, 0.2, 0.1]}]},
        {"name": "Glass", "components": [{"type": "Material", "color": [0.2, 0.3, 0.4]}]},
        {"name": "Snow", "components": [{"type": "Material", "color": [0.95, 0.96, 1]}]}]},
      {"name": "Roof", "components": [
        {"type": "Renderer", "materials": ["/Materials/Tile", "/Materials/Glass", "/Materials/Tile"]},
        {"type": "MaterialChanger", "snowMat": "/Materials/Snow"}]},
      {"name": "Shed", "active": false, "components": [
        {"type": "Renderer", "color": [0.1, 0.5, 0.1], "materials": ["/Materials/Tile"]},
        {"type": "MaterialChanger", "snowMat": "/Materials/Snow"}]}
    ])",
                testing::at("2026-12-24T09:00:00"));
    auto& roof = world.comp<MaterialChanger>("/Roof");
    Material& snow = world.comp<Material>("/Materials/Snow");
    ASSERT_EQ(roof.originalMaterials.size(), 3);
    // Compares addresses: the saved entry is the scene's own Material component and not a copy
    // with the same colour.
    EXPECT_EQ(&roof.originalMaterials[1], &world.comp<Material>("/Materials/Glass"));
    roof.ChangeToSnowMaterial();
    Renderer& r = world.comp<Renderer>("/Roof");
    ASSERT_EQ(r.materials.size(), 3);
    // Each slot must refer to the one Snow component, and the number of slots stays the same.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(&r.materials[i], &snow);
    EXPECT_EQ(r.drawColor(), snow.color);

    // Its object never started: the call takes the slots first.
    world.comp<MaterialChanger>("/Shed").ChangeToSnowMaterial();
    EXPECT_EQ(world.comp<Renderer>("/Shed").materials.size(), 1);
    // The shed's Renderer also has a green of its own, and the drawn colour is still exactly the
    // snow's.
    EXPECT_EQ(world.comp<Renderer>("/Shed").drawColor(), snow.color);
}

// --- Lightning ---

class Storm : public ::testing::Test {
  protected:
    // The sound files are written before the scene that names them starts. The storm begins
    // inactive, so each test decides when its first dark pause starts, and the fixed seed makes
    // the random timings repeat.
    void SetUp() override {
        testing::writeWav(world.dir, "sounds/thunder_1.wav");
        testing::writeWav(world.dir, "sounds/thunder_2.wav");
        testing::writeWav(world.dir, "sounds/thunder_3.wav");
        world.start(R"([
          {"name": "Flash", "active": false},
          {"name": "Storm", "active": false, "components": [
            {"type": "AudioSource"},
            {"type": "Lightning", "lightning": "/Flash",
             "Thunder": ["sounds/thunder_1.wav", "sounds/thunder_2.wav", "sounds/thunder_3.wav"]}]}
        ])",
                    testing::at("2026-12-24T09:00:00"), [](Engine& e) { e.device().seed(1234); });
    }
    // Steps frames until the flash changes, or `limit` seconds pass; returns the seconds taken.
    double untilFlash(bool shown, double limit = 40) {
        // Returns 0 if the flash is already in the wanted state. When nothing happens it returns
        // about the limit, which is chosen above the caller's upper bound: 40 against 30, or 1
        // against 0.1, so a missing change fails the check there.
        double t = 0;
        while (world.obj("/Flash").activeSelf() != shown && t < limit) {
            world.frames(1);
            t += 1.0 / 60;
        }
        return t;
    }
    MenuWorld world;
};

TEST_F(Storm, FlashesAndThunderKeepInsideTheirRangesAndStopWhenHidden) {
    world.obj("/Storm").setActive(true);
    auto& source = world.comp<AudioSource>("/Storm");
    const double frame = 1.0 / 60;
    std::set<std::string> clips;
    for (int flash = 0; flash < 8; ++flash) {
        SCOPED_TRACE("flash " + std::to_string(flash));
        double dark = untilFlash(true);
        // Time is counted in whole frames here, so the measured spans may miss the set ranges by a
        // frame or two, and the bounds allow for that.
        EXPECT_GE(dark, 5 - frame);
        EXPECT_LE(dark, 30 + 2 * frame);
        // Read as the flash begins, so that the loop stops at the first new sound. If none comes
        // it ends at 3 s, which is over the bound of 2 and fails below.
        int shots = source.oneShotsPlayed();
        double lead = 0;
        while (source.oneShotsPlayed() == shots && lead < 3) {
            world.frames(1);
            lead += frame;
        }
        EXPECT_GE(lead, 0.25 - frame);
        EXPECT_LE(lead, 2 + 2 * frame);
        EXPECT_TRUE(world.obj("/Flash").activeSelf()) << "the thunder comes while it flashes";
        clips.insert(source.lastOneShot());
        // Measured from the thunder and not from the start of the flash, so a whole flash lasts
        // the lead plus this rest: between 0.3 and 2.1 s.
        double on = untilFlash(false, 1);
        EXPECT_GE(on, 0.05 - frame);
        EXPECT_LE(on, 0.1 + 2 * frame);
    }
    EXPECT_GE(clips.size(), 2u) << "the clip is picked at random";

    // Waits for a flash, so that the storm is hidden at the moment when its thunder is still to
    // come.
    untilFlash(true);
    world.obj("/Storm").setActive(false);
    int shots = source.oneShotsPlayed();
    // 40 seconds is longer than the longest dark pause and lead together, so a sequence that was
    // still running would have thundered by now.
    world.frames(60 * 40);
    EXPECT_EQ(source.oneShotsPlayed(), shots) << "no thunder once hidden";
    EXPECT_EQ(world.comp<Lightning>("/Storm").runningSequences(), 0);

    // Shown again: a fresh cycle, starting with a dark pause.
    world.obj("/Flash").setActive(false);
    world.obj("/Storm").setActive(true);
    EXPECT_GE(untilFlash(true), 5 - frame);
}

TEST_F(Storm, TheSameSeedGivesTheSameStorm) {
    // Starts the whole scene afresh with the same seed and lists the frames in which the flash
    // changes, both on and off. The short pauses of 1 to 3 s bring many changes into the 30 s.
    auto flashes = [&] {
        world.start(R"([{"name": "Flash", "active": false},
          {"name": "Storm", "components": [{"type": "AudioSource"},
            {"type": "Lightning", "lightning": "/Flash", "offMin": 1, "offMax": 3,
             "Thunder": ["sounds/thunder_1.wav"]}]}])",
                    testing::at("2026-12-24T09:00:00"), [](Engine& e) { e.device().seed(99); });
        std::vector<int64_t> at;
        for (int f = 0; f < 60 * 30; ++f) {
            // Taken before the step, so a change is recorded under the frame that caused it.
            bool before = world.obj("/Flash").activeSelf();
            world.frames(1);
            if (world.obj("/Flash").activeSelf() != before) at.push_back(f);
        }
        return at;
    };
    auto a = flashes();
    // The slowest cycle is 3 s dark and 2.1 s lit. Five of them take 25.5 s and give 10 changes,
    // and the sixth flash starts at about 28.5 s, so even then there are 11.
    EXPECT_GT(a.size(), 10u);
    // Compares the exact frame numbers of a second run, so a single random draw more or less would
    // show up.
    EXPECT_EQ(a, flashes());
}

}  // namespace
}  // namespace wf
