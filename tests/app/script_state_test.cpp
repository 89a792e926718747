// The script runner's state lines: child targets, fields, saved keys, time scale, memory,
// placing bodies, keys by keyboard name, and the checks of animations, sprites, sounds,
// controls and log lines.
#include <gtest/gtest.h>

#include <sstream>

#include "app/script_runner.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/register.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav.h"

namespace wf {
namespace {

// A component with one field of each kind a scene can give it.
struct Gauge : Behaviour {
    // The name that scenes use for "type" and that scripts put before the dot, as in Gauge.level.
    static constexpr const char* kTypeName = "Gauge";
    // The scene sets only lamp and lamps, so the other fields keep these initial values, and the
    // first checks of the field test rely on them.
    int level = 2;
    float fuel = 0.5f;
    bool lit = false;
    std::string label = "Fuel";
    Vec3 offset{1, 2, 3};
    std::vector<float> marks{0.25f, 0.75f};
    // In the scene this is the same object as lamps[0], /Bus/Lamps/Left, until a script sets it
    // anew.
    Ref<SceneObject> lamp;
    Table<SceneObject> lamps;
    // The checks look for parts of this text, so changing its wording breaks the log lines of
    // several scripts.
    void say() { Log::info("gauge says hello", "game"); }
    static void describe(Describe<Gauge>& d) {
        // Scripts read and set only what is declared here, by these names; any other name fails
        // with "Gauge has no field".
        d.field("level", &Gauge::level).field("fuel", &Gauge::fuel).field("lit", &Gauge::lit);
        d.field("label", &Gauge::label).field("offset", &Gauge::offset);
        d.field("marks", &Gauge::marks).field("lamp", &Gauge::lamp).field("lamps", &Gauge::lamps);
        d.handler("say", &Gauge::say);
    }
};

class ScriptStateTest : public ::testing::Test {
  protected:
    // The component types are registered and the files written before the engine loads the scene,
    // because the scene refers to both.
    void SetUp() override {
        registerComponent<Gauge>();
        registerPlatformComponents();
        dir.write("sounds/one.wav", testing::wav(1.0));
        dir.write("scenes/scenes.json", R"({"scenes": ["Test"]})");
        // What the checks lean on: Left is inactive and holds the only sprite, Right holds the
        // only text, and Stop is turned 90 degrees so that it does not face the way the bus does.
        // The bus sound loops, so it is still playing whenever it is checked, while Quiet is never
        // told to play. Gravity is off so that the body stays where it is put.
        dir.write("scenes/Test.json", R"({"objects": [
            {"name": "Bus", "components": [
                {"type": "Gauge", "lamp": "/Bus/Lamps/Left", "lamps": ["/Bus/Lamps/Left", "/Bus/Lamps/Right"]},
                {"type": "Animator", "defaultState": "Idle"},
                {"type": "AudioSource", "clip": "sounds/one.wav", "loop": true, "volume": 0.5, "playOnAwake": true},
                {"type": "Rigidbody", "useGravity": false}],
             "children": [
                {"name": "Lamps", "children": [
                    {"name": "Left", "active": false, "components": [{"type": "Image", "sprite": "sprites/off.png"}]},
                    {"name": "Right", "components": [{"type": "Text", "text": "R"}]}]}]},
            {"name": "Stop", "position": [10, 0, 40], "rotation": [0, 90, 0]},
            {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "sounds/one.wav"}]},
            {"name": "Locked", "components": [{"type": "RectTransform"}, {"type": "Button", "interactable": false}]}]})");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        ASSERT_TRUE(engine->scenes().loadNow("Test"));
    }

    // Gives 0 for a pass, 1 for a line that fails as it runs and 2 for a script refused before it
    // starts. Every call uses the same engine, so later scripts see what earlier ones changed.
    int run(const std::string& text) {
        return testing::runScript(*engine, text, "s.wfs", out, failure);
    }

    // Declared before the engine, so the folder is removed only after the engine is destroyed.
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
    std::ostringstream out;
    std::string failure;
};

TEST_F(ScriptStateTest, TargetsReachChildrenByNameIndexAndBelowAField) {
    EXPECT_EQ(run(R"(
        expect hidden /Bus/Lamps/Left
        expect hidden /Bus/[0]/[0]
        expect visible /Bus/Lamps/[1]
        expect text /[0]/Lamps/[1] "R"
        expect hidden Gauge.lamp
        expect text Gauge.lamps[1] "R"
        expect visible Gauge.lamp/../Right
    )"),
              1);
    // ".." is a name like any other: no such child.
    EXPECT_NE(failure.find("s.wfs:8:"), std::string::npos) << failure;
    EXPECT_NE(failure.find("has no child '..'"), std::string::npos) << failure;

    // The part in brackets names the last object that was found and the step that failed below it,
    // so for /Bus/Lights/Left it blames Lights under /Bus and not Left.
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"expect visible /Bus/Lamps/[2]",
         "no object at /Bus/Lamps/[2] (/Bus/Lamps has 2 children, no [2])"},
        {"expect visible /Bus/Lights/Left", "(/Bus has no child 'Lights')"},
        {"expect visible /Nope/Left", "(no root object 'Nope')"},
        {"expect visible Gauge.lamp/Bulb",
         "no object at Gauge.lamp/Bulb (/Bus/Lamps/Left has no child 'Bulb')"},
        {"expect visible Gauge.lamps[-1]", "bad index"},
    };
    // The cases only look at the scene, so they can share one engine.
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 1);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
}

TEST_F(ScriptStateTest, FieldsAreSetAndCheckedThroughTheirDeclarations) {
    // First reads the initial values, then sets and reads back. A reference may be written as any
    // target: after lamp is set to Right, comparing it with Gauge.lamps[1] passes because both
    // lead to the same object. TARGET:Component.field picks the component on a given object, where
    // the short form looks for a live one in the scene.
    EXPECT_EQ(run(R"(
        expect field Gauge.level 2
        expect field Gauge.fuel 0.5
        expect field Gauge.lit false
        expect field Gauge.label Fuel
        expect field Gauge.offset [1,2,3]
        expect field Gauge.marks [0.25,0.75]
        expect field Gauge.marks[1] 0.75
        expect field Gauge.lamp /Bus/Lamps/Left
        expect field Gauge.lamps[1] /Bus/Lamps/Right
        set Gauge.level 7
        set Gauge.fuel 0.3
        set Gauge.lit true
        set Gauge.label "Full tank"
        set Gauge.offset [0,-1,2.5]
        set Gauge.lamp /Bus/Lamps/Right
        expect field Gauge.level 7
        expect field Gauge.fuel 0.3
        expect field Gauge.lit true
        expect field Gauge.label "Full tank"
        expect field Gauge.offset [0,-1,2.5]
        expect field Gauge.lamp Gauge.lamps[1]
        set /Bus/Lamps/Right:Text.text "L"
        expect text /Bus/Lamps/Right "L"
        expect field /Bus/Lamps/Right:Text.fontSize 24
        set /Bus:Gauge.lamp null
        expect field Gauge.lamp null
    )"),
              0)
        << failure;
    // Looks at the members themselves, so a set and an expect that were wrong in the same way
    // would still be caught.
    auto* g = engine->findComponent<Gauge>();
    EXPECT_EQ(g->level, 7);
    EXPECT_FLOAT_EQ(g->fuel, 0.3f);
    EXPECT_EQ(g->label, "Full tank");

    // These run on the values the script above left, hence a level of 7 and a fuel of 0.3.
    // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647, and 1e39 is beyond
    // a float, which ends near 3.4e38.
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"expect field Gauge.level 3", "Gauge.level is 7"},
        {"expect field Gauge.fuel 0.31", "Gauge.fuel is 0.3"},
        {"expect field Gauge.marks [0.25]", "Gauge.marks is [0.25, 0.75]"},
        {"expect field Gauge.marks[2] 1", "Gauge.marks[2]: the list has 2 entries"},
        {"expect field Gauge.lamps[0] /Bus/Lamps/Right", "Gauge.lamps[0] holds /Bus/Lamps/Left"},
        {"expect field Gauge.nope 1", "Gauge has no field 'nope'"},
        {"expect field Nope.level 1", "no live Nope component"},
        {"expect field /Stop:Gauge.level 1", "/Stop has no Gauge"},
        {"set Gauge.level 2.5", "wants an integer"},
        {"set Gauge.level 99999999999", "out of range for an integer"},
        {"set Gauge.fuel 1e39", "out of range for a number"},
        {"set Gauge.offset [1,2]", "wants a vector [x, y, z]"},
        {"set Gauge.lit yes", "malformed JSON"},
        {"set Gauge.lamps [] ", "is a list"},
        {"set Gauge.lamp /Nope", "no object at /Nope"},
        {"set Gauge 5", "wants Component.field or TARGET:Component.field"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 1);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
}

TEST_F(ScriptStateTest, SavedKeysTimeScaleAndMemoryAreSet) {
    // Without a type word the value decides: 25 becomes an int, 0.5 a float and Ada a string. 007
    // is marked as a string, which keeps its leading zeros.
    EXPECT_EQ(run(R"(
        set pref Coins 25
        set pref Volume 0.5
        set pref Name Ada
        set pref Code 007 string
        expect pref Coins 25
        expect pref Volume 0.5
        expect pref Name Ada
        expect pref Code 007
        set pref Coins 30
        set nopref Name
        expect nopref Name
        expect timescale 1
        set timescale 0.25
        expect timescale 0.25
        set memory 2048
    )"),
              0)
        << failure;
    PrefStore& p = engine->prefs();
    // Asks the store for the type as well, because the script's comparison alone would not show
    // which type was saved.
    EXPECT_EQ(p.typeOf("Coins"), PrefType::Int);
    EXPECT_EQ(p.getInt("Coins"), 30);
    EXPECT_EQ(p.typeOf("Volume"), PrefType::Float);
    EXPECT_EQ(p.typeOf("Code"), PrefType::String);
    EXPECT_EQ(p.getString("Code"), "007");
    EXPECT_DOUBLE_EQ(engine->clock().timeScale(), 0.25);
    EXPECT_EQ(engine->device().systemMemoryMB(), 2048);

    // A time scale of 0.25 makes one second of frames a quarter second of game time.
    double before = engine->clock().time();
    // The wait is counted in unscaled seconds, and the scale set by the script above still holds
    // in this run.
    EXPECT_EQ(run("wait 1"), 0) << failure;
    EXPECT_NEAR(engine->clock().time() - before, 0.25, 1e-9);

    // Coins already exists as an int, so a word is refused instead of changing its type. The last
    // case still finds 0.25, because the refused -1 left the scale alone.
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"set pref Coins lots", "pref 'Coins' is an int; 'lots' is not"},
        {"set pref Coins 1 bool", "wants int, float or string"},
        {"set timescale -1", "wants a time scale from 0 to 100"},
        {"set memory 0", "wants the memory size in MB"},
        {"set memory lots", "wants the memory size in MB"},
        {"expect timescale 1", "the time scale is 0.25"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 1);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
}

TEST_F(ScriptStateTest, AnimationSpriteSoundControlAndLogChecks) {
    // The parameters are set from C++ since the scripts here only check them; the engine is not
    // replaced, so they also hold for the failing cases below.
    auto* anim = engine->find("/Bus")->get<Animator>();
    anim->setBool("doorOpen", true);
    anim->setFloat("speed", 12.5f);
    // Still set after the script's one frame, as the check of honk shows.
    anim->setTrigger("honk");
    // Lamps has no Image of its own, so its sprite check is answered by Left below it, even though
    // Left is hidden. A parameter that was never set reads as false. The two calls of say give the
    // count of 2, and the shorter text "gauge says" matches as part of the line.
    EXPECT_EQ(run(R"(
        frames 1
        expect anim /Bus doorOpen true
        expect anim /Bus speed 12.5
        expect anim /Bus honk true
        expect anim /Bus missing false
        expect animstate /Bus Idle
        expect sprite /Bus/Lamps/Left sprites/off.png
        expect sprite /Bus/Lamps sprites/off.png
        expect sound /Bus playing 0.5
        expect sound /Quiet stopped
        expect noninteractable /Locked
        call Gauge.say
        call Gauge.say
        expect log "gauge says"
        expect logcount "gauge says hello" 2
        expect nolog "goodbye"
    )"),
              0)
        << failure;

    // The script above has already logged the greeting twice, yet the case that calls say twice
    // more still counts 2 and not 4: each run starts its own count.
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"expect anim /Bus doorOpen false", "parameter doorOpen of /Bus is true"},
        {"expect anim /Bus speed 3", "parameter speed of /Bus is 12.5"},
        {"expect anim /Bus speed fast", "wants true, false or a number"},
        {"expect anim /Stop speed 1", "/Stop has no Animator"},
        {"expect animstate /Bus Driving", "is in state 'Idle'"},
        {"expect sprite /Bus/Lamps/Left sprites/on.png",
         "the sprite of /Bus/Lamps/Left is \"sprites/off.png\""},
        {"expect sound /Bus stopped", "/Bus is playing"},
        {"expect sound /Bus playing 0.8", "/Bus plays at volume 0.5"},
        {"expect sound /Quiet playing", "/Quiet is stopped"},
        {"expect sound /Stop playing", "/Stop has no AudioSource"},
        {"expect sound /Bus loud", "wants playing, paused or stopped"},
        {"expect interactable /Locked", "/Locked is not interactable"},
        {"expect interactable /Stop", "/Stop has no control"},
        // The log is what the scenario itself saw.
        {"call Gauge.say\ncall Gauge.say\nexpect logcount \"gauge says hello\" 3",
         "2 log lines contain \"gauge says hello\""},
        {"call Gauge.say\nexpect nolog \"says hello\"", "a log line says \"gauge says hello\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 1);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }

    // All sound held is what a player hears as paused.
    Audio::of(*engine).setPaused(true);
    // No line of the script paused this source; the hold on all sound is enough for the check to
    // report it as paused.
    EXPECT_EQ(run("expect sound /Bus paused"), 0) << failure;
}

TEST_F(ScriptStateTest, PlacePutsABodyAtAnObjectAtRest) {
    // The body is moving beforehand so that place has something to stop. At 60 frames a second a
    // speed of 5 would carry it about 0.083 in the one frame that follows, far more than the
    // tolerance of 0.001.
    auto* body = engine->find("/Bus")->get<Rigidbody>();
    body->setVelocity({0, 0, 5});
    EXPECT_EQ(run(R"(
        place /Bus at /Stop
        expect position /Bus 10 0 40 0.001
        frames 1
        expect position /Bus 10 0 40 0.001
    )"),
              0)
        << failure;
    // Compares the direction in the ground plane only, which is enough for a turn about the up
    // axis.
    Vec3 f = engine->find("/Bus")->forward(), want = engine->find("/Stop")->forward();
    EXPECT_NEAR(f.x, want.x, 1e-4);
    EXPECT_NEAR(f.z, want.z, 1e-4);
    // Guards the test itself: the bus starts out facing along z, so a stop that did the same would
    // let a place that ignores rotation pass.
    EXPECT_GT(std::abs(want.x), 0.99f) << "the stop faces along x";
    EXPECT_NEAR(body->velocity().z, 0, 1e-6);
    // The number of arguments is right, so this gets past the check made before the run and fails
    // with 1 when the line is carried out.
    EXPECT_EQ(run("place /Bus on /Stop"), 1);
    EXPECT_NE(failure.find("wants TARGET at OBJECT"), std::string::npos) << failure;

    // An offset in the object's frame (2 m ahead of the stop, which faces along x) and a turn
    // about its up axis: a quarter turn right makes the bus face the stop's right.
    EXPECT_EQ(run("place /Bus at /Stop 0 0 2 90"), 0) << failure;
    // The offset of 2 along the stop's forward direction is worked out from want and not from a
    // fixed sign, so x is 10 plus or minus 2 and z stays near 40.
    Vec3 p = engine->find("/Bus")->position();
    EXPECT_NEAR(p.x, 10 + 2 * want.x, 1e-3);
    EXPECT_NEAR(p.z, 40 + 2 * want.z, 1e-3);
    // The local x axis turned by the stop's rotation is the direction to its right, which is where
    // a yaw of 90 must point the bus.
    Vec3 right = engine->find("/Stop")->rotation() * Vec3{1, 0, 0},
         turned = engine->find("/Bus")->forward();
    EXPECT_NEAR(turned.x, right.x, 1e-4);
    EXPECT_NEAR(turned.z, right.z, 1e-4);
    // An offset needs all three numbers. Both lines have an allowed number of arguments, so they
    // too fail as they run, with 1.
    for (const char* bad : {"place /Bus at /Stop 1", "place /Bus at /Stop 1 2 x"}) {
        EXPECT_EQ(run(bad), 1) << bad;
        EXPECT_NE(failure.find("wants TARGET at OBJECT [X Y Z [YAW [PITCH]]]"), std::string::npos)
            << failure;
    }
}

// A key stays down from one run to the next until a line lets it go: w is pressed in the first
// script and released in the second, which also shows that the case of a letter does not matter.
TEST_F(ScriptStateTest, KeysByKeyboardNameDoWhatTheBindingsSay) {
    Input& in = Input::of(*engine);
    EXPECT_EQ(run("key w down"), 0) << failure;
    EXPECT_FLOAT_EQ(in.axis("throttle"), 1);
    EXPECT_EQ(run("key W up\nkey Space down"), 0) << failure;
    EXPECT_FLOAT_EQ(in.axis("throttle"), 0);
    EXPECT_TRUE(in.held("handbrake"));
    // A key bound to nothing does nothing, as on a keyboard; a name that is no key is a typo.
    EXPECT_EQ(run("key F7 down\nkey Left Shift up"), 2) << "'Left Shift' is two words: quote it";
    EXPECT_EQ(run("key F7 down\nkey \"Left Shift\" down"), 0) << failure;
    // A name can be judged only when the line runs, so this gives 1, while the wrong number of
    // words above gives 2.
    EXPECT_EQ(run("key Spacebar down"), 1);
    EXPECT_NE(failure.find("no key or action 'Spacebar'"), std::string::npos) << failure;
}

TEST_F(ScriptStateTest, SetAndCheckFormsAreCheckedBeforeAnythingRuns) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"call Gauge.say\nexpect colour /Bus red", "s.wfs:2: 'expect' wants one of"},
        {"call Gauge.say\nexpect logcount \"x\"",
         "s.wfs:2: 'expect logcount' takes 2 arguments, got 1"},
        {"call Gauge.say\nexpect sound /Bus", "'expect sound' takes 2 to 3 arguments, got 1"},
        {"call Gauge.say\nplace /Bus", "'place' takes 3 to 8 arguments, got 1"},
        {"call Gauge.say\nplaec /Bus at /Stop", "unknown command 'plaec'; the commands are "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 2);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
    // Reads the message left by the last case, so the misspelt command must stay last in the
    // table. The commas on both sides make sure that place is matched as a whole entry of the
    // list.
    EXPECT_NE(failure.find(", place, "), std::string::npos) << "the list names every command";
}

}  // namespace
}  // namespace wf
