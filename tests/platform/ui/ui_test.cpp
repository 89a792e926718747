// UI controls: bindings from scene files, listeners, and what a hidden or locked control does.
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/register.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// Loads a small scene from JSON into an engine and works its controls from code, checking which
// handlers run, in what order, and when a control refuses. Panel is the receiving end: bindings
// such as "/Logic:press" reach it through the names given in describe(), and its counter shows how
// many of them ran. UiTest builds the scene afresh for each test, while the last test hands bad
// scene texts straight to the parser, without an engine.
struct Panel : Behaviour {
    static constexpr const char* kTypeName = "UiTestPanel";
    int presses = 0;
    void press() { ++presses; }
    void fail() { throw std::runtime_error("no such panel"); }
    static void describe(Describe<Panel>& d) {
        d.handler("press", &Panel::press).handler("fail", &Panel::fail);
    }
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerPlatformComponents();
        // Must come before the load, because the scene names this component by its kTypeName.
        registerComponent<Panel>();
        dir.write("scenes/scenes.json", R"({"scenes": ["Ui"]})");
        // The tests count on these details: Play binds press twice, so one click adds 2; Broken
        // lists the throwing handler first, so a later press shows that the run went on.
        dir.write("scenes/Ui.json", R"({"objects": [
            {"name": "Logic", "components": [{"type": "UiTestPanel"}]},
            {"name": "Canvas", "components": [{"type": "RectTransform", "position": [100, 50, 0]}],
             "children": [
                {"name": "Play", "components": [
                    {"type": "RectTransform", "position": [10, 20, 0], "size": [200, 60, 0]},
                    {"type": "Button", "onClick": ["/Logic:press", "/Logic:press"]}]},
                {"name": "Broken", "components": [{"type": "Button", "onClick": ["/Logic:fail", "/Logic:press"]}]},
                {"name": "Volume", "components": [{"type": "Slider", "value": 0.5, "onValueChanged": ["/Logic:press"]}]},
                {"name": "Name", "components": [{"type": "InputField", "characterLimit": 4}]}]}]})");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        ASSERT_TRUE(engine->scenes().loadNow("Ui"));
        panel = engine->find("/Logic")->get<Panel>();
    }
    // Dereferences without a check, so the path must exist in the scene and its object must carry
    // a T.
    template <class T>
    T& at(const char* path) {
        return *engine->find(path)->get<T>();
    }
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
    // Belongs to the /Logic object, not to the fixture; do not use it once that object is
    // destroyed.
    Panel* panel = nullptr;
};

TEST_F(UiTest, AClickRunsEveryBindingThenTheListeners) {
    auto& b = at<Button>("/Canvas/Play");
    std::vector<int> order;
    // Records the counter at the moment the listener runs: a single 2 shows it ran once, after
    // both bindings.
    b.addListener([&] { order.push_back(panel->presses); });
    EXPECT_TRUE(b.click());
    EXPECT_EQ(panel->presses, 2);
    EXPECT_EQ(order, std::vector<int>{2});
    float x, y, w, h;
    at<RectTransform>("/Canvas/Play").canvasRect(x, y, w, h);
    // The parent's position is added in: 100 + 10 across and 50 + 20 down.
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
    EXPECT_EQ(w, 200);
}

TEST_F(UiTest, HiddenOrLockedControlsDoNotReact) {
    auto& b = at<Button>("/Canvas/Play");
    struct Case {
        const char* name;
        std::function<void()> make, undo;
    } cases[] = {
        {"not interactable", [&] { b.interactable = false; }, [&] { b.interactable = true; }},
        {"object hidden", [&] { b.object().setActive(false); },
         [&] { b.object().setActive(true); }},
        {"parent hidden", [&] { engine->find("/Canvas")->setActive(false); },
         [&] { engine->find("/Canvas")->setActive(true); }},
        {"component disabled", [&] { b.setEnabled(false); }, [&] { b.setEnabled(true); }},
    };
    // All the cases share one button, so each undo() has to restore it, or the next case would be
    // refused for an earlier reason. The counter is not reset either, so one stray press would
    // fail the later cases too.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_FALSE(b.click());
        EXPECT_EQ(panel->presses, 0);
        c.undo();
    }
    EXPECT_TRUE(b.click());
}

TEST_F(UiTest, AFailingHandlerIsOneErrorLineAndTheNextBindingStillRuns) {
    LogCapture log;
    at<Button>("/Canvas/Broken").click();
    EXPECT_EQ(panel->presses, 1);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("UiTestPanel.fail on /Logic failed: no such panel")) << log.dump();
}

TEST_F(UiTest, ABindingWhoseTargetIsGoneLogsAndSkips) {
    LogCapture log;
    engine->destroy(*engine->find("/Logic"));
    engine->flush();
    // The click still counts as taken, although neither binding has a target left.
    EXPECT_TRUE(at<Button>("/Canvas/Play").click());
    EXPECT_TRUE(log.contains("the target of 'press' is gone")) << log.dump();
}

TEST_F(UiTest, SliderClampsAndReportsOnlyChanges) {
    auto& s = at<Slider>("/Canvas/Volume");
    std::vector<float> seen;
    s.addListener([&](float v) { seen.push_back(v); });
    // The slider starts at 0.5, so this reports nothing; 2.0 is then clamped to 1 and -1.0 to 0,
    // which makes two reports for the listener and two presses for the binding.
    s.slide(0.5f);
    s.slide(2.0f);
    s.slide(-1.0f);
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(panel->presses, 2);
}

TEST_F(UiTest, InputFieldCutsToWholeCharacters) {
    auto& f = at<InputField>("/Canvas/Name");
    // The limit of 4 counts characters, not bytes: in UTF-8 "Kärn" takes five bytes, as ä needs
    // two. The second type() replaces the text instead of adding to it.
    f.type("Kärntner");
    EXPECT_EQ(f.text, "Kärn");
    f.type("ab");
    EXPECT_EQ(f.text, "ab");
}

TEST(UiBindings, LoaderRejectsBadBindings) {
    registerPlatformComponents();
    registerComponent<Panel>();
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"objects": [{"name": "L", "components": [{"type": "UiTestPanel"}]},
             {"name": "B", "components": [{"type": "Button", "onClick": ["/L:nope"]}]}]})",
         "object '/L' has no handler 'nope'"},
        {R"({"objects": [{"name": "B", "components": [{"type": "Button", "onClick": ["/Missing:press"]}]}]})",
         "broken reference '/Missing'"},
        {R"({"objects": [{"name": "B", "components": [{"type": "Button", "onClick": ["press"]}]}]})",
         "\"/path:handler\" bindings"},
        {R"({"objects": [{"name": "B", "components": [{"type": "Button", "onClick": "/L:press"}]}]})",
         "\"/path:handler\" bindings"},
    };
    for (auto& c : cases) {
        try {
            parseSceneText(c.json, "ui.json", "/tmp");
            ADD_FAILURE() << c.json;
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            // The error must also say where it arose, so its pointer has to lead to the onClick
            // entry.
            EXPECT_NE(e.pointer().find("/onClick"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace wf
