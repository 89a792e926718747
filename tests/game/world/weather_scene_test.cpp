// The weathers, the minimap and the intro's fade in the real gameplay scene, headless.
#include <gtest/gtest.h>

#include "game/ads/ad_access.h"
#include "game/level/game_play.h"
#include "game/level/process_state.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/register.h"
#include "game/world/lightning.h"
#include "game/world/skybox_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"

namespace wf {
namespace {

// Loads the real GamePlay scene without a window and checks what the chosen weather, level and bus
// make of it. The menu's choices are statics, so the fixture writes them before it builds the
// engine, loads the scene, runs one frame and looks up gamePlay. Tests then step frames at 60 to
// the second, drive gamePlay or the input, and read objects by path. Each start replaces the
// engine, so references taken from the scene before it must not be used afterwards.
enum class Sky { None, Snow, Rain, Sun };

class Scene : public ::testing::Test {
  protected:
    // Sets all three weather flags every time, so nothing is left over from the case before;
    // Sky::None clears them all. The fixed seed makes random timings repeat from run to run. It
    // returns void because ASSERT_* can only be used in such a function.
    void start(Sky w, int level = 0, int bus = 0) {
        registerGameComponents();
        resetProcessState();
        ads::resetForTests();
        MainMenu::levelNo = level;
        VehicleSelection::_index = bus;
        MainMenu::snowy = w == Sky::Snow;
        MainMenu::rainy = w == Sky::Rain;
        MainMenu::sunny = w == Sky::Sun;
        engine = std::make_unique<Engine>(EngineOptions{WF_CONTENT_DIR});
        engine->device().seed(7);
        ASSERT_TRUE(engine->scenes().loadNow("GamePlay"));
        engine->frame();
        gp = engine->findComponent<gamePlay>();
        ASSERT_NE(gp, nullptr);
    }
    // Rounds to whole frames, so a product that lands just under a whole number doesn't lose one:
    // 1.2 gives 72 frames, 0.1 gives 6 and 1.0 / 60 gives 1.
    void seconds(double s) {
        for (int i = 0, n = int(std::llround(s * 60)); i < n; ++i) engine->frame();
    }
    // True only if the object and all its parents are active. A wrong path fails the test and
    // counts as hidden, so the other checks still run.
    bool shown(const char* path) {
        SceneObject* o = engine->find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }
    // The path must name an object with a Renderer, as neither is checked here. The result is the
    // colour actually drawn, whether it comes from a material or not.
    Color drawn(const char* path) { return engine->find(path)->get<Renderer>()->drawColor(); }
    RenderSettings& look() { return RenderSettings::of(*engine); }
    std::unique_ptr<Engine> engine;
    gamePlay* gp = nullptr;
};

// One weather to start with, followed by what the scene should show under it.
struct SceneCase {
    const char* name;
    Sky weather;
    const char* sky;
    bool snowFalls, rains, wetRoad, snowyRoad;
};

TEST_F(Scene, EachWeatherDressesTheLevelAndNoneKeepsTheScenesOwnLook) {
    const SceneCase cases[] = {
        {"none", Sky::None, "sky/day", false, false, false, false},
        {"snow", Sky::Snow, "sky/snow", true, false, false, true},
        {"rain", Sky::Rain, "sky/rain", false, true, true, false},
        {"sun", Sky::Sun, "sky/day", false, false, false, false},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Indices count from 0 and scene names of levels from 1, so level 1 is /Levels/Level2,
        // while bus 2 is /Players/Bus2.
        start(c.weather, 1, 2);
        seconds(1);
        EXPECT_EQ(look().skybox, c.sky);
        EXPECT_FLOAT_EQ(look().fogDensity, 0.0008f) << "the intro opens in the light fog";
        EXPECT_EQ(look().fogMode, FogMode::Exponential);
        EXPECT_TRUE(shown("/Sun"));
        EXPECT_EQ(shown("/Weather/IntroSnow"), c.snowFalls) << "snow in the intro shots";
        EXPECT_EQ(shown("/Players/Bus2/Rain"), c.rains);
        EXPECT_EQ(shown("/Levels/Level2/Wet"), c.wetRoad);
        EXPECT_EQ(shown("/Levels/Level2/SnowDrifts"), c.snowyRoad);
        Color snowRoad = engine->find("/Materials/SnowRoad")->get<Material>()->color;
        // Comparing the equality with the flag tests both directions: the road has the snow colour
        // under snow and must not have it under any other weather.
        EXPECT_EQ(drawn("/Levels/Level2/Roads/Road0") == snowRoad, c.snowyRoad);
        EXPECT_EQ(drawn("/Levels/Level2/Houses/House3/Roof") ==
                      engine->find("/Materials/SnowRoof")->get<Material>()->color,
                  c.snowyRoad);
        EXPECT_FALSE(shown("/Weather/LightningFlash")) << "the flash waits for the storm";
        EXPECT_FALSE(shown("/Canvas/UIButtons/MinimapSlot")) << "no map during the intro";

        // Taking the wheel: the weather again (rain's fog now), the map, and snow from the rig.
        gp->Skip();
        gp->startEngine();
        seconds(1.2);
        gp->ok();
        seconds(0.1);
        // Only rain changes the fog at this point, from the intro's 0.0008 to 0.004; the other
        // weathers keep the light one.
        EXPECT_FLOAT_EQ(look().fogDensity, c.weather == Sky::Rain ? 0.004f : 0.0008f);
        EXPECT_TRUE(shown("/Canvas/UIButtons/MinimapSlot/Minimap"));
        EXPECT_EQ(shown("/RccCamera/Snowfall"), c.snowFalls);
        EXPECT_FALSE(shown("/Weather/IntroSnow")) << "the rig's snow takes over";
        // The capture began before the start, so this covers loading, the intro and the drive.
        EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    }
}

TEST_F(Scene, TheMapFollowsTheDrivenBusAndShowsOnlyItsIcon) {
    start(Sky::Sun, 0, 1);
    gp->Skip();
    gp->startEngine();
    seconds(1.2);
    gp->ok();
    SceneObject& bus = gp->players[1];
    SceneObject& cam = *engine->find("/Minimap/Camera");
    // Taken before the bus is moved, so the loop can show that the map camera keeps its height
    // wherever the bus goes.
    float height = cam.position().y;
    // The bus is set down in the lanes: the level's cars are taken off the road first, so that it
    // never lands on one (the traffic keeps clear of a bus, not of one dropped onto it).
    engine->find("/Levels/Level1/Traffic")->setActive(false);
    for (Vec3 at : {Vec3{2, 0.6f, -60}, Vec3{2, 0.6f, 0}, Vec3{40, 0.6f, 38}}) {
        bus.setPosition(at);
        seconds(0.1);
        Vec3 p = cam.position();
        // Compared with where the bus is now and not with the spot it was put on, so any movement
        // during those six frames doesn't count against the map.
        EXPECT_NEAR(p.x, bus.position().x, 0.5);
        EXPECT_NEAR(p.z, bus.position().z, 0.5);
        EXPECT_FLOAT_EQ(p.y, height);
    }
    EXPECT_TRUE(shown("/Players/Bus1/MapIcon"));
    // Reads the icon's own flag: in the hierarchy it would also count as hidden if just its bus
    // were.
    EXPECT_FALSE(engine->find("/Players/Bus0/MapIcon")->activeSelf());
    // The map marks the next stop only: the first until the bus reaches it, then the second.
    EXPECT_TRUE(shown("/Levels/Level1/MapStops/Next0"));
    EXPECT_FALSE(shown("/Levels/Level1/MapStops/Next1"));
    // Switching off the stop's event is how the test makes the stop count as reached, without
    // driving there.
    engine->find("/Levels/Level1/RouteEvents/Stop_Pick")->setActive(false);
    seconds(0.1);
    EXPECT_FALSE(shown("/Levels/Level1/MapStops/Next0"));
    EXPECT_TRUE(shown("/Levels/Level1/MapStops/Next1"));
    // Tab hides the map and shows it again.
    Input& in = Input::of(*engine);
    for (bool expected : {false, true}) {
        in.setButton("Tab", true);
        // One frame is enough for the press. The key is then released, so that the next round is a
        // new press.
        seconds(1.0 / 60);
        in.setButton("Tab", false);
        seconds(0.1);
        EXPECT_EQ(shown("/Canvas/UIButtons/MinimapSlot/Minimap"), expected);
    }
}

TEST_F(Scene, TheStormFlashesLightAndThunderOnlyInRain) {
    start(Sky::Rain, 0, 0);
    auto& storm = *engine->find("/Players/Bus0/Rain")->get<Lightning>();
    auto& thunder = *engine->find("/Players/Bus0/Rain")->get<AudioSource>();
    int flashes = 0;
    bool was = false;
    double brightest = 0;
    for (int f = 0; f < 60 * 90; ++f) {
        engine->frame();
        bool now = shown("/Weather/LightningFlash");
        // Counts only the change from dark to lit, so a flash that lasts many frames counts once.
        flashes += now && !was;
        was = now;
        SceneLighting l = sceneLighting(*engine);
        brightest = std::max(brightest, double(l.ambientAdd.r));
    }
    // Even two dark pauses of the full 30 s fill just 60 of the 90, so two flashes fit whatever
    // the random draws are.
    EXPECT_GE(flashes, 2) << "offMin 5, offMax 30 over 90 s";
    EXPECT_GE(thunder.oneShotsPlayed(), 2);
    EXPECT_GT(brightest, 0.3) << "the flash lights every face";
    // A single sequence is still running after several flashes, so the cycles don't pile up.
    EXPECT_EQ(storm.runningSequences(), 1);
    EXPECT_TRUE(shown("/Players/Bus0/Rain/Hiss"));
    EXPECT_TRUE(engine->find("/Players/Bus0/Rain/Hiss")->get<AudioSource>()->isPlaying());

    // This replaces the engine, and with it the objects behind storm and thunder, so the audio
    // source is looked up again below.
    start(Sky::Snow, 0, 0);
    seconds(60);
    EXPECT_FALSE(shown("/Players/Bus0/Rain"));
    EXPECT_EQ(engine->find("/Players/Bus0/Rain")->get<AudioSource>()->oneShotsPlayed(), 0);
}

// Snow whitens the mountain pass's slopes as it does every other level's ground; without it
// they keep their grass.
TEST_F(Scene, SnowWhitensThePassTerrainAsTheOtherGround) {
    for (Sky w : {Sky::None, Sky::Snow}) {
        SCOPED_TRACE(w == Sky::Snow ? "snow" : "none");
        LogCapture log;
        start(w, 4, 0);
        seconds(1);
        Color snow = engine->find("/Materials/SnowGround")->get<Material>()->color;
        EXPECT_EQ(drawn("/Levels/Level5/Ground") == snow, w == Sky::Snow);
        SceneObject* terrain = engine->find("/Levels/Level5/Place/Terrain");
        ASSERT_NE(terrain, nullptr);
        // Without a minimum number of tiles the loop below could pass by checking nothing.
        ASSERT_GE(terrain->children().size(), 10u);
        for (const auto& tile : terrain->children()) {
            const Renderer* r = tile->get<Renderer>();
            ASSERT_TRUE(r && !r->model.empty()) << tile->name();
            // The tiles are drawn from models, so their colour is looked for in the model's tint
            // and not through drawColor as for the ground.
            EXPECT_EQ(r->tint == snow, w == Sky::Snow) << tile->name();
        }
        EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    }
}

// The intro's fade never covers the screen for long, and the captions type out above it.
TEST_F(Scene, IntroFadesAreDipsAndCaptionsTypeOut) {
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        start(Sky::None, level);
        // Taken anew for each level, since the Image belongs to the engine that start has just
        // built.
        Image& fade = *gp->screenfade->get<Image>();
        double dark = 0, longest = 0;
        bool typedSome = false;
        // 3360 frames, or 56 seconds, with no call to Skip, so the intro plays through by itself.
        for (int f = 0; f < 60 * 56; ++f) {
            engine->frame();
            bool covered = gp->screenfade->activeInHierarchy() && fade.color.a > 0.9f;
            // Adds up only frames in a row: one frame with the fade at 0.9 or below, or hidden,
            // starts the count from 0 again. The limit of 0.5 is thus about 30 frames without a
            // break.
            dark = covered ? dark + 1.0 / 60 : 0;
            longest = std::max(longest, dark);
            for (int t = 0; t < gp->Start_Texts.size(); ++t) {
                SceneObject* o = gp->Start_Texts.tryGet(t);
                // A slot may be empty, and the text of a hidden caption says nothing about typing
                // on screen.
                if (!o || !o->activeInHierarchy()) continue;
                const std::string& s = o->get<Text>()->text;
                // One to 19 characters count as half-typed, which holds for captions whose full
                // text is at least 20 long.
                typedSome = typedSome || (!s.empty() && s.size() < 20);
            }
        }
        EXPECT_LE(longest, 0.5) << "seconds of a nearly opaque fade in a row";
        EXPECT_TRUE(typedSome) << "a caption seen half-typed";
        EXPECT_TRUE(gp->panels[0].activeInHierarchy()) << "the intro reached the engine start";
    }
}

}  // namespace
}  // namespace wf
