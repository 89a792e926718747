// The scene's look as the renderer reads it: lights, materials, fog modes, sky properties, and
// the wiring pieces that hang looks on switches (EnableEvents, ShowWith, FadeOnShow).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/register.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/fade_on_show.h"
#include "platform/ui/scene_wiring.h"
#include "platform/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// Loads small scenes written as JSON, runs a frame and reads back what the renderer would draw
// with: summed lights, lamp pools, material colours, fog amounts and sky rotation. Later tests
// flip objects on and off and follow the effect through the wiring components. load() builds a new
// engine each time, so references into the scene or its settings taken before a second load are
// dead after it. Lighting, colour and fog are computed when asked for, while the wiring and fades
// need frames to act.
class Look : public ::testing::Test {
  protected:
    // Takes the text of a JSON array of objects, wraps it as the only scene, "L", and loads it.
    // The frame at the end lets the scene's components act once, so a test starts from a settled
    // scene.
    void load(const std::string& objects) {
        registerPlatformComponents();
        dir.write("scenes/scenes.json", R"({"scenes": ["L"]})");
        dir.write("scenes/L.json", R"({"objects": )" + objects + "}");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        ASSERT_TRUE(engine->scenes().loadNow("L"));
        engine->frame();
    }
    // Dereferences the result of the search directly, so the path must name an existing object;
    // hidden ones are found too.
    SceneObject& obj(const char* path) { return *engine->find(path); }
    // Declared before the engine, so the directory outlives the engine that was given its path.
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
};

// Each shown light adds colour times intensity, here 0.25 * 0.8 = 0.2 for the sun's blue. The
// flash's ambientShare of 0.5 splits its 0.5 evenly: 0.25 goes to the sun term and 0.25 to the
// ambient. The sum is not clamped, so red reaches 1.05.
TEST_F(Look, ShownLightsAddUpTheStrongestAimsAndAFlashLightsEveryFace) {
    load(R"([{"name": "Sun", "rotation": [90, 0, 0], "components": [
               {"type": "Light", "color": [1, 0.5, 0.25], "intensity": 0.8}]},
             {"name": "Flash", "active": false, "rotation": [0, 0, 0], "components": [
               {"type": "Light", "color": [1, 1, 1], "intensity": 0.5, "ambientShare": 0.5}]}])");
    SceneLighting l = sceneLighting(*engine);
    EXPECT_TRUE(l.anyLight);
    EXPECT_TRUE(nearlyEqual(l.direction, {0, -1, 0}, 1e-4f)) << "pitched 90: straight down";
    EXPECT_NEAR(l.sun.r, 0.8, 1e-5);
    EXPECT_NEAR(l.sun.b, 0.2, 1e-5);
    EXPECT_NEAR(l.ambientAdd.r, 0, 1e-6);

    obj("/Flash").setActive(true);
    l = sceneLighting(*engine);
    EXPECT_NEAR(l.sun.r, 0.8 + 0.25, 1e-5);
    EXPECT_NEAR(l.ambientAdd.g, 0.25, 1e-5);
    EXPECT_TRUE(nearlyEqual(l.direction, {0, -1, 0}, 1e-4f)) << "the sun is still the strongest";

    obj("/Sun").setActive(false);
    obj("/Flash").setActive(false);
    l = sceneLighting(*engine);
    EXPECT_EQ(l.sun, (Color{0, 0, 0, 1})) << "all lights hidden: only the ambient is left";
    // The direction keeps unit length even with nothing shown, so it can be used without a check
    // for zero.
    EXPECT_NEAR(l.direction.length(), 1, 1e-5);
}

// A scene that has no Light at all differs from one whose lights are all hidden: here a built-in
// sun shines, there the sun term is black.
TEST_F(Look, ASceneWithoutLightsKeepsTheFixedSun) {
    load(R"([{"name": "Box", "components": [{"type": "Renderer"}]}])");
    SceneLighting l = sceneLighting(*engine);
    EXPECT_FALSE(l.anyLight);
    EXPECT_GT(l.sun.r, 0.5);
    EXPECT_NEAR(l.direction.length(), 1, 1e-5);
}

// Which lamps light the square of ground around the eye (here 50 m from its middle to each
// edge, pools fading out over the last 10 m short of a 2 m margin), and the pool each throws.
TEST_F(Look, LampsThrowPoolsOnTheGroundBelowThemInsideTheLitSquare) {
    load(R"([
      {"name": "Street", "position": [3, 6, 4], "components": [
        {"type": "Light", "lightType": "point", "range": 10, "intensity": 2, "color": [1, 0.5, 0.25]}]},
      {"name": "Hill", "position": [-10, 26, 0], "components": [
        {"type": "Light", "lightType": "point", "range": 10, "height": 6}]},
      {"name": "Head", "position": [0, 0.8, 10], "rotation": [0, 90, 0], "components": [
        {"type": "Light", "lightType": "spot", "range": 20, "spotAngle": 60, "height": 0.8}]},
      {"name": "Edge", "position": [40, 5, 0], "components": [
        {"type": "Light", "lightType": "point", "range": 5.5}]},
      {"name": "TooHigh", "position": [0, 12, 0], "components": [
        {"type": "Light", "lightType": "point", "range": 10}]},
      {"name": "Sunk", "position": [5, -1, 5], "components": [
        {"type": "Light", "lightType": "point", "range": 10}]},
      {"name": "Far", "position": [200, 5, 0], "components": [
        {"type": "Light", "lightType": "point", "range": 10}]},
      {"name": "Out", "active": false, "position": [0, 5, 0], "components": [
        {"type": "Light", "lightType": "point", "range": 10}]},
      {"name": "Dim", "position": [0, 5, 0], "components": [
        {"type": "Light", "lightType": "point", "range": 10, "intensity": 0}]},
      {"name": "Sun", "rotation": [50, 0, 0], "components": [{"type": "Light"}]}])");
    // The eye is at x = 0, z = 0. A lamp's pool is the circle where its range meets the ground, so
    // its reach is sqrt(range^2 - height^2), with the ground at 0 unless the lamp gives its own
    // height above it.
    std::vector<LampPool> pools = lampPools(*engine, 0, 0, 50, 2, 10);
    // The others drop out for different reasons: 12 m up with a range of 10, below the ground,
    // outside the square, hidden, without intensity, or not a lamp but the sun. The pools keep the
    // scene's order, which the table below relies on.
    ASSERT_EQ(pools.size(), 4u) << "the street, the hill, the headlight and the edge";
    struct Want {
        const char* name;
        float ground, reach, weight;
    };
    const Want wants[] = {
        {"street: the world's ground", 0, 8, 1},  // sqrt(10^2 - 6^2)
        {"hill: 6 m below the lamp", 20, 8, 1},
        {"headlight: 0.8 m below", 0, std::sqrt(400 - 0.64f), 1},
        {"edge: 2.3 m of reach from 40 m out, 5.7 m short of 48", 0, 2.291288f, 0.570871f},
    };
    // The edge lamp shows the fade: sqrt(5.5^2 - 5^2) = 2.29 m of reach from x = 40 ends at 42.29,
    // which is 5.71 m short of 50 - 2 = 48, and 5.71 / 10 gives the weight 0.571. The hill lamp
    // stands at 26 with height 6, so its pool lies at 20.
    for (size_t i = 0; i < pools.size(); ++i) {
        const Want& w = wants[i];
        EXPECT_NEAR(pools[i].ground, w.ground, 1e-4) << w.name;
        EXPECT_NEAR(pools[i].reach, w.reach, 1e-4) << w.name;
        EXPECT_NEAR(pools[i].weight, w.weight, 1e-3) << w.name;
    }
    EXPECT_TRUE(nearlyEqual(pools[0].position, {3, 6, 4}));
    EXPECT_NEAR(pools[0].color.r, 2, 1e-5) << "colour x intensity";
    EXPECT_NEAR(pools[0].color.b, 0.5, 1e-5);
    // No cosine is below -1, so with such a limit every direction counts as inside the cone.
    EXPECT_LT(pools[0].cosHalf, -1.5f) << "a point light has no cone";
    EXPECT_TRUE(nearlyEqual(pools[2].axis, {1, 0, 0}, 1e-4f)) << "turned 90: along +x";
    // spotAngle is the full opening, 60 degrees, so the limit is the cosine of half of it.
    EXPECT_NEAR(pools[2].cosHalf, std::cos(30 * 3.14159265f / 180), 1e-5);
    // The weight is already multiplied into the colour, so whoever draws the pool must not apply
    // it again.
    EXPECT_NEAR(pools[3].color.r, pools[3].weight, 1e-5) << "a fading pool dims";
    // The square follows the eye: far from here only the far lamp is left.
    pools = lampPools(*engine, 200, 0, 50, 2, 10);
    ASSERT_EQ(pools.size(), 1u);
    EXPECT_TRUE(nearlyEqual(pools[0].position, {200, 5, 0}));
}

// The material's colour and gloss win over the renderer's own colour while the material exists.
// After it is destroyed the same renderer answers with its own colour at once, without a frame.
TEST_F(Look, ARendererDrawsInItsFirstMaterialAndFallsBackToItsColour) {
    load(
        R"([{"name": "Wet", "components": [{"type": "Material", "color": [0.1, 0.1, 0.2], "gloss": 0.8}]},
             {"name": "Road", "components": [{"type": "Renderer", "color": [0.5, 0.5, 0.5],
                                              "materials": ["/Wet"]}]},
             {"name": "Kerb", "components": [{"type": "Renderer", "color": [0.7, 0.7, 0.7]}]}])");
    auto& road = *obj("/Road").get<Renderer>();
    EXPECT_EQ(road.drawColor(), (Color{0.1f, 0.1f, 0.2f, 1}));
    EXPECT_FLOAT_EQ(road.drawGloss(), 0.8f);
    EXPECT_EQ(obj("/Kerb").get<Renderer>()->drawColor(), (Color{0.7f, 0.7f, 0.7f, 1}));
    engine->destroy(obj("/Wet"));
    EXPECT_EQ(road.drawColor(), (Color{0.5f, 0.5f, 0.5f, 1}))
        << "a destroyed material reads as none";
}

TEST_F(Look, FogModesThickenWithDistanceAsNamed) {
    load(
        R"([{"name": "Look", "components": [{"type": "SceneLook", "fog": true, "fogMode": "exponential",
                                              "fogDensity": 0.004}]}])");
    RenderSettings& r = RenderSettings::of(*engine);
    EXPECT_EQ(r.fogMode, FogMode::Exponential);
    struct Case {
        FogMode mode;
        float d, expected;
    };
    // Only the linear mode uses these two: at 150 it gives (150 - 50) / (250 - 50) = 0.5, and
    // outside the span it stays at 0 or 1.
    r.fogStart = 50;
    r.fogEnd = 250;
    // At 250 the density 0.004 makes the product 1, so both exponential modes agree. The 125 case
    // tells them apart: squared, 0.5 becomes 0.25 and the fog about 0.22, where the plain mode
    // would give about 0.39.
    const Case cases[] = {
        {FogMode::Exponential, 250, 1 - std::exp(-1.0f)},
        {FogMode::ExponentialSquared, 250, 1 - std::exp(-1.0f)},
        {FogMode::ExponentialSquared, 125, 1 - std::exp(-0.25f)},
        {FogMode::Linear, 40, 0},
        {FogMode::Linear, 150, 0.5f},
        {FogMode::Linear, 400, 1},
    };
    for (const Case& c : cases) {
        r.fogMode = c.mode;
        EXPECT_NEAR(r.fogAmount(c.d), c.expected, 1e-5) << fogModeName(c.mode) << " at " << c.d;
    }
    r.fog = false;
    EXPECT_EQ(r.fogAmount(1000), 0);

    // Must exist before the load, since the message is written while the scene is read.
    LogCapture log;
    load(R"([{"name": "Look", "components": [{"type": "SceneLook", "fogMode": "soup"}]}])");
    EXPECT_TRUE(log.contains("unknown fogMode 'soup'"));
    // Fetched afresh because the second load replaced the engine that r belonged to. An unknown
    // name leaves the squared mode in place.
    EXPECT_EQ(RenderSettings::of(*engine).fogMode, FogMode::ExponentialSquared);
}

// Setting the rotation stores it for the sky in use at that moment, and skyRotation shows the
// value of the current sky. A sky not turned before starts at 0, going back to an earlier one
// restores its 40, and another sky's value can be read without switching to it.
TEST_F(Look, EachSkyKeepsItsOwnRotation) {
    load("[]");
    RenderSettings& r = RenderSettings::of(*engine);
    r.setSkybox("sky/day");
    r.setSkyRotation(40);
    r.setSkybox("sky/rain");
    EXPECT_EQ(r.skyRotation, 0);
    r.setSkyRotation(7);
    r.setSkybox("sky/day");
    EXPECT_EQ(r.skyRotation, 40);
    EXPECT_EQ(r.skyFloat("sky/rain", "_Rotation"), 7);
}

// Follows a chain of three: the switch's flag is copied to the look by ShowWith, and the look's
// EnableEvents then shows or hides the puddles. One frame must be enough for the whole chain, in
// both directions.
TEST_F(Look, EnableEventsAndShowWithHangLooksOnSwitches) {
    load(R"([
      {"name": "Rig", "active": false, "children": [{"name": "Switch", "active": false}]},
      {"name": "Look", "active": false, "components": [
        {"type": "EnableEvents", "onShow": ["/Puddles:show"], "onHide": ["/Puddles:hide"]}]},
      {"name": "Puddles", "active": false, "components": [{"type": "ActiveToggle"}]},
      {"name": "Wiring", "components": [
        {"type": "ShowWith", "source": "/Rig/Switch", "target": "/Look"}]}])");
    EXPECT_FALSE(obj("/Puddles").activeSelf());
    obj("/Rig/Switch").setActive(true);  // under a hidden rig: its own flag counts
    engine->frame();
    EXPECT_TRUE(obj("/Look").activeSelf());
    EXPECT_TRUE(obj("/Puddles").activeSelf());
    obj("/Rig/Switch").setActive(false);
    engine->frame();
    EXPECT_FALSE(obj("/Look").activeSelf());
    EXPECT_FALSE(obj("/Puddles").activeSelf());
}

// The switch is on throughout, so the snow is already shown after loading. Showing the exception
// alone must hide it, which means unlessShown outranks the source.
TEST_F(Look, ShowWithStaysOffWhileItsExceptionIsVisible) {
    load(R"([
      {"name": "Switch"}, {"name": "Chase", "active": false}, {"name": "IntroSnow", "active": false},
      {"name": "Wiring", "components": [
        {"type": "ShowWith", "source": "/Switch", "target": "/IntroSnow", "unlessShown": "/Chase"}]}])");
    EXPECT_TRUE(obj("/IntroSnow").activeSelf());
    obj("/Chase").setActive(true);
    engine->frame();
    EXPECT_FALSE(obj("/IntroSnow").activeSelf());
}

// The fade lasts 0.5 + 0.25 + 0.5 = 1.25 s from the moment of showing. The checks fall at 0.25 s,
// halfway in; at 0.65 s, inside the hold; at 1.0 s, halfway out; and at 1.5 s, when it is over but
// the object is still shown.
TEST_F(Look, FadeOnShowDipsToItsColourAndClearsAgainWhileStillShown) {
    load(R"([{"name": "Fade", "active": false, "components": [
      {"type": "Image", "color": [0, 0, 0, 1]},
      {"type": "FadeOnShow", "fadeIn": 0.5, "hold": 0.25, "fadeOut": 0.5}]}])");
    Image& img = *obj("/Fade").get<Image>();
    EXPECT_EQ(img.color.a, 0) << "clear until shown";
    obj("/Fade").setActive(true);
    EXPECT_EQ(img.color.a, 0);
    auto seconds = [&](double s) {
        // Rounded rather than cut off, so a product just under a whole number does not lose a
        // frame.
        for (int i = 0; i < int(std::lround(s * 60)); ++i) engine->frame();
    };
    seconds(0.25);
    // One frame changes the alpha by 1/30, about 0.033, so the tolerance allows a single frame of
    // offset.
    EXPECT_NEAR(img.color.a, 0.5, 0.04);
    seconds(0.4);
    EXPECT_FLOAT_EQ(img.color.a, 1);
    seconds(0.35);
    EXPECT_NEAR(img.color.a, 0.5, 0.04);
    seconds(0.5);
    EXPECT_EQ(img.color.a, 0);
    EXPECT_TRUE(obj("/Fade").activeSelf());
    // With the time scale at 0, the 60 frames below add no time, so the fade started by showing
    // the object again never leaves its clear beginning.
    engine->clock().setTimeScale(0);
    obj("/Fade").setActive(false);
    obj("/Fade").setActive(true);
    seconds(1);
    EXPECT_EQ(img.color.a, 0) << "halts with the clock";
}

}  // namespace
}  // namespace wf
