// The script runner against a small fixture scene: passing and failing scenarios.
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/engine.h"
#include "platform/register.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// Writes a pref on its handler; shows /Root/Late one second after start.
struct Counter : Behaviour {
    // The name used for "type" in the scene JSON and before the dot in script targets such as
    // Counter.bump.
    static constexpr const char* kTypeName = "Counter";
    // The fixture gives one entry, /Root/Item, so items[0] resolves while items[4] is past the
    // end.
    Table<SceneObject> items;
    Ref<SceneObject> late;
    // An absent pref counts as 0, so the first bump stores 1. One click on /Root/Press adds 2,
    // because its onClick lists the handler twice.
    void bump() { engine().prefs().setInt("bumps", engine().prefs().getInt("bumps") + 1); }
    void showLate() { late->setActive(true); }
    // Finds the handler by the name given in describe(), so the two strings must match.
    void start() override { invoke("showLate", 1.0); }
    void onApplicationPause(bool paused) override {
        // Stored as 1 or 0 so that a script can check the callback with "expect pref paused".
        engine().prefs().setInt("paused", paused ? 1 : 0);
    }
    // Binds names to members: the scene loader fills the fields by these names, and invoke,
    // onClick and the script's call reach the handlers by theirs.
    static void describe(Describe<Counter>& d) {
        d.field("items", &Counter::items).field("late", &Counter::late);
        d.handler("bump", &Counter::bump).handler("showLate", &Counter::showLate);
    }
};

class ScriptRunnerTest : public ::testing::Test {
  protected:
    // Also called directly from a test's loop, so it must stay repeatable: it rewrites the same
    // files and replaces the engine.
    void SetUp() override {
        registerComponent<Counter>();
        registerPlatformComponents();
        dir.write("scenes/scenes.json", R"({"scenes": ["Test"]})");
        // The positions matter to the click checks. A button here is centred 50 right of and 20
        // past its position, so Under at (0, 300) is hit at (50, 320); Cover starts at (0, 280),
        // is 400 by 100 and comes later among the children, so it lies on top of that point even
        // though it is half transparent. Far at x 1300 has its centre at 1350, beyond the screen's
        // edge. Bare has no RectTransform on purpose.
        dir.write("scenes/Test.json", R"({"objects": [
            {"name": "Root", "components": [
                {"type": "Counter", "items": ["/Root/Item"], "late": "/Root/Late"}],
             "children": [
                {"name": "Item"},
                {"name": "Hidden", "active": false, "children": [
                    {"name": "Button", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": ["/Root:bump"]}]}]},
                {"name": "Press", "components": [{"type": "RectTransform", "position": [0, 100, 0]},
                    {"type": "Button", "onClick": ["/Root:bump", "/Root:bump"]}]},
                {"name": "Locked", "components": [{"type": "RectTransform", "position": [0, 200, 0]},
                    {"type": "Button", "interactable": false, "onClick": ["/Root:bump"]}]},
                {"name": "Under", "components": [{"type": "RectTransform", "position": [0, 300, 0]},
                    {"type": "Button", "onClick": ["/Root:bump"]}]},
                {"name": "Cover", "components": [{"type": "RectTransform", "position": [0, 280, 0], "size": [400, 100, 0]},
                    {"type": "Image", "color": [0, 0, 0, 0.5]}]},
                {"name": "Far", "components": [{"type": "RectTransform", "position": [1300, 0, 0]},
                    {"type": "Button", "onClick": ["/Root:bump"]}]},
                {"name": "Bare", "components": [{"type": "Button", "onClick": ["/Root:bump"]}]},
                {"name": "Label", "components": [{"type": "Text", "text": "Hello"}]},
                {"name": "Late", "active": false}]}]})");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        ASSERT_TRUE(engine->scenes().loadNow("Test"));
    }

    // Runs the scenario; returns the exit code, with the failure in `failure`.
    int run(const std::string& text) {
        // Gives 0 when the scenario passes or quits, 1 when a line fails as it runs, and 2 when
        // the text is refused before its first line runs.
        return testing::runScript(*engine, text, "t.wfs", out, failure);
    }

    // Declared before the engine so that it is destroyed after it: the folder outlives the engine
    // that reads from it.
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
    std::ostringstream out;
    std::string failure;
};

// One call and one click give 1 + 2 = 3 bumps. Late appears 1 second after start, so after the
// wait of 0.5 the until line has ample time with its limit of 2 seconds. The last line could only
// fail, so a result of 0 shows that quit ends the run at once and as a pass.
TEST_F(ScriptRunnerTest, APassingScenarioWaitsCallsAndChecks) {
    EXPECT_EQ(run(R"(# a comment line
        expect scene Test
        wait 0.5
        expect nopref bumps
        call Counter.bump
        click /Root/Press
        expect pref bumps 3
        expect text /Root/Label "Hello"
        expect visible /Root/Item
        expect visible Counter.items[0]
        expect hidden /Root/Hidden
        until /Root/Late visible 2
        app background
        expect pref paused 1
        app foreground
        expect pref paused 0
        dump prefs
        quit
        expect pref bumps 99   # never reached
    )"),
              0)
        << failure;
    // The dump goes to the stream handed to runScript, as JSON.
    EXPECT_NE(out.str().find("\"bumps\": 3"), std::string::npos) << out.str();
}

// Shared by the two tests below, which look for the fragment anywhere in the message, so a case
// may give the whole text or just its telling part.
struct FailCase {
    const char* script;
    const char* expected;  // fragment of the failure
};

TEST_F(ScriptRunnerTest, AFailingLineIsNamedWithItsReason) {
    // Line numbers start at 1 and count blank lines, so "\n\nclick" fails at t.wfs:3. The frame
    // limit is a day at 60 frames a second: 86400 * 60 = 5184000. The count 4294967297 is 2^32 +
    // 1, which would become 1 if cut to 32 bits.
    const FailCase cases[] = {
        {"wait 0.1\nexpect pref bumps 1", "t.wfs:2: expect pref bumps 1: pref 'bumps' is absent"},
        {"call Counter.bump\nexpect pref bumps 3",
         "t.wfs:2: expect pref bumps 3: pref 'bumps' is 1"},
        {"expect visible /Root/Hidden", "t.wfs:1: expect visible /Root/Hidden: it is hidden"},
        {"expect hidden /Root/Nope", "no object at /Root/Nope"},
        {"expect visible Counter.items[4]",
         "Counter.items[4]: not in the scene (the table has 1 entries)"},
        {"expect visible Counter.items", "is a table: give an index"},
        {"call Counter.nope", "Counter has no handler 'nope'"},
        {"call Missing.bump", "no live Missing component"},
        {"until /Root/Hidden visible 0.5", "still hidden after 0.5 s"},
        {"expect scene Other", "the scene is 'Test'"},
        {"expect log \"never written\"", "no log line contains \"never written\""},
        {"\n\nclick /Root/Item", "t.wfs:3: click /Root/Item: /Root/Item has no Button"},
        {"click /Root/Hidden/Button", "/Root/Hidden/Button is hidden"},
        {"click /Root/Locked", "/Root/Locked is not interactable"},
        // A finger reaches only what is drawn on top, on the screen.
        {"click /Root/Under", "/Root/Under is covered by /Root/Cover at (50, 320)"},
        {"hold /Root/Under 1", "/Root/Under is covered by /Root/Cover"},
        {"click /Root/Far", "/Root/Far is off the screen (its centre is at (1350, 20))"},
        {"click /Root/Bare", "/Root/Bare has no RectTransform: it is not on the screen"},
        {"expect text /Root/Label \"Goodbye\"", "the text is \"Hello\""},
        {"screenshot x.png", "'screenshot' is not available"},
        // Steps past a day are typos; they must not wrap to a few frames or none.
        {"wait 1e300", "wants seconds from 0 to 86400"},
        {"wait 40000000", "wants seconds from 0 to 86400"},
        {"wait -1", "wants seconds from 0 to 86400"},
        {"wait nan", "wants seconds from 0 to 86400"},
        {"frames 4294967297", "wants a frame count from 0 to 5184000"},
        {"frames 99999999999999999999", "wants a frame count"},
        {"until /Root/Late visible 1e300", "wants a timeout in seconds from 0 to 86400"},
        {"hold /Root/Press 40000000", "wants seconds from 0 to 86400"},
        {"axis steering 0.5", "no axis 'steering'"},
        // The clock takes 1970 to 2200 only; beyond, its time points would overflow.
        {"clock set 2300-01-01T00:00:00",
         "t.wfs:1: clock set 2300-01-01T00:00:00: wants a local time like 2026-12-23T08:00:00 "
         "(the year 2300 is outside the clock's range (1970 to 2200))"},
        {"clock set 1600-06-01T00:00:00", "the year 1600 is outside the clock's range"},
        {"clock set 2200-12-31T00:00:00\nclock advance 48",
         "t.wfs:2: clock advance 48: would take the "
         "clock outside 1970 to 2200"},
        {"clock advance 1e300", "would take the clock outside 1970 to 2200"},
        {"clock set 1970-01-02T00:00:00\nclock advance -100", "would take the clock outside"},
    };
    for (auto& c : cases) {
        // A new engine for each case, since a case may bump a pref, move the clock or let enough
        // time pass for Late to appear, and the next one must start from the scene as loaded.
        SetUp();
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 1);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
}

// The first line of each script is valid and would write a pref if it ran. The pref's absence
// together with exit code 2 shows that the whole text is checked before any line is carried out,
// which is also why no new engine is needed between cases.
TEST_F(ScriptRunnerTest, BadLinesFailBeforeAnythingRuns) {
    const FailCase cases[] = {
        {"call Counter.bump\nwiat 1", "t.wfs:2: unknown command 'wiat'"},
        {"call Counter.bump\nwait", "t.wfs:2: 'wait' takes 1 arguments, got 0"},
        {"call Counter.bump\nexpect text /A \"unterminated", "t.wfs:2: unterminated quoted text"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 2);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
        EXPECT_FALSE(engine->prefs().has("bumps")) << "nothing ran";
    }
}

TEST(ScriptTokens, QuotesAndComments) {
    std::string err;
    // The four tokens are expect, text, /A/B and the quoted text. Spaces inside quotes do not
    // split, a backslash keeps a quote as part of the text, and a # outside quotes drops the rest
    // of the line.
    auto t = ScriptRunner::tokenize(R"(expect text /A/B "Total Rewards: \"5\"" # note)", err);
    ASSERT_TRUE(err.empty());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[3], "Total Rewards: \"5\"");
}

}  // namespace
}  // namespace wf
