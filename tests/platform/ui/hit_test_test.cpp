// The UI hit test: topmost first, what blocks a pointer, and where a tap on a control lands.
#include "platform/ui/hit_test.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/register.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

class HitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerPlatformComponents();
        dir.write("scenes/scenes.json", R"({"scenes": ["Ui"]})");
        // Drawn in this order: Play (with its icon), Hidden panel, then Popup over Play's right
        // half, a locked button over Quit, and a plain rect with nothing drawn over Help.
        dir.write("scenes/Ui.json", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
                {"name": "Play", "components": [
                    {"type": "RectTransform", "position": [100, 100, 0], "size": [200, 100, 0]},
                    {"type": "Button"}],
                 "children": [{"name": "Icon", "components": [
                    {"type": "RectTransform", "position": [10, 10, 0], "size": [40, 40, 0]},
                    {"type": "Image"}]}]},
                {"name": "Quit", "components": [
                    {"type": "RectTransform", "position": [100, 300, 0], "size": [200, 100, 0]},
                    {"type": "Button"}]},
                {"name": "Help", "components": [
                    {"type": "RectTransform", "position": [100, 500, 0], "size": [200, 100, 0]},
                    {"type": "Button"}]},
                {"name": "HiddenPanel", "active": false, "components": [
                    {"type": "RectTransform", "size": [1280, 720, 0]}, {"type": "Image"}]},
                {"name": "Popup", "components": [
                    {"type": "RectTransform", "position": [200, 50, 0], "size": [300, 200, 0]},
                    {"type": "Image", "color": [0, 0, 0, 0.8]}],
                 "children": [{"name": "Label", "components": [
                    {"type": "RectTransform", "position": [10, 10, 0], "size": [50, 20, 0]},
                    {"type": "Text", "text": "Sure?"}]}]},
                {"name": "Lock", "components": [
                    {"type": "RectTransform", "position": [100, 300, 0], "size": [150, 100, 0]},
                    {"type": "Button", "interactable": false}]},
                {"name": "Frame", "components": [
                    {"type": "RectTransform", "position": [100, 500, 0], "size": [200, 100, 0]}]}]}]})");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        ASSERT_TRUE(engine->scenes().loadNow("Ui"));
    }
    SceneObject* obj(const char* path) { return engine->find(path); }
    std::string controlAt(float x, float y) {
        SceneObject* o = uiControlAt(*engine, x, y);
        return o ? o->path() : "";
    }

    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(HitTest, TheTopmostDrawnObjectTakesThePointerForItsControl) {
    const struct {
        float x, y;
        const char* control;
    } cases[] = {
        {150, 150, "/Canvas/Play"},  // the button itself
        {115, 115, "/Canvas/Play"},  // its icon presses it
        {250, 150, ""},              // the popup's image blocks it
        {215, 65, ""},               // the popup's label has no image: the popup is below it
        {150, 350, "/Canvas/Lock"},  // a locked button takes the pointer all the same
        {250, 350, "/Canvas/Quit"},  // beside the lock
        {150, 550, "/Canvas/Help"},  // a rect that draws nothing blocks nothing
        {50, 50, ""},                // the canvas root draws nothing
        {300, 150, ""},              // right and bottom edges are outside
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(controlAt(c.x, c.y), c.control);
    }
    auto under = uiObjectsAt(*engine, 250, 150);
    ASSERT_EQ(under.size(), 2u);
    EXPECT_EQ(under[0], obj("/Canvas/Popup"));
    EXPECT_EQ(under[1], obj("/Canvas/Play"));

    // Hiding the popup uncovers the button; showing a full-screen panel covers everything.
    obj("/Canvas/Popup")->setActive(false);
    EXPECT_EQ(controlAt(250, 150), "/Canvas/Play");
    obj("/Canvas/HiddenPanel")->setActive(true);
    EXPECT_EQ(controlAt(150, 150), "");
}

TEST_F(HitTest, ATapLandsOnTheControlsCentreAndSaysWhatBlocksIt) {
    UiTap play = uiTapOn(*engine, *obj("/Canvas/Play"));
    EXPECT_FALSE(play.reaches);
    EXPECT_FLOAT_EQ(play.x, 200);
    EXPECT_FLOAT_EQ(play.y, 150);
    EXPECT_EQ(play.blocker, obj("/Canvas/Popup"));
    EXPECT_EQ(play.why, "/Canvas/Play is covered by /Canvas/Popup at (200, 150)");

    UiTap quit = uiTapOn(*engine, *obj("/Canvas/Quit"));
    EXPECT_FALSE(quit.reaches);
    EXPECT_EQ(quit.why, "/Canvas/Quit is covered by /Canvas/Lock at (200, 350)");

    EXPECT_TRUE(uiTapOn(*engine, *obj("/Canvas/Help")).reaches);
    obj("/Canvas/Popup")->setActive(false);
    EXPECT_TRUE(uiTapOn(*engine, *obj("/Canvas/Play")).reaches);

    obj("/Canvas/Help")->get<RectTransform>()->position = {1200, 500, 0};
    EXPECT_EQ(uiTapOn(*engine, *obj("/Canvas/Help")).why,
              "/Canvas/Help is off the screen (its centre is at (1300, 550))");
    obj("/Canvas/Quit")->setActive(false);
    EXPECT_EQ(uiTapOn(*engine, *obj("/Canvas/Quit")).why, "/Canvas/Quit is hidden");
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// Mend: a slider's knob sits on its track's end at 0 and at 1, half outside the track; the
// pointer reaches it there, so it can be grabbed at both ends.
TEST(HitTestSlider, TheKnobIsReachedWhereItSticksOutAtBothEnds) {
    registerPlatformComponents();
    testing::TempDir dir;
    dir.write("scenes/scenes.json", R"({"scenes": ["Ui"]})");
    dir.write("scenes/Ui.json", R"({"objects": [{"name": "Volume", "components": [
        {"type": "RectTransform", "position": [500, 300, 0], "size": [400, 40, 0]},
        {"type": "Slider", "value": 0}]}]})");
    Engine engine(EngineOptions{dir.path()});
    ASSERT_TRUE(engine.scenes().loadNow("Ui"));
    const float reach = 40 * Slider::kKnobShare;  // 18: the knob's radius
    const struct {
        float x;
        bool reached;
    } cases[] = {{500 - reach + 1, true},
                 {490, true},
                 {700, true},
                 {910, true},
                 {900 + reach - 1, true},
                 {500 - reach - 1, false},
                 {900 + reach + 1, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.x);
        SceneObject* o = uiControlAt(engine, c.x, 320);
        EXPECT_EQ(o != nullptr, c.reached);
    }
    EXPECT_EQ(uiControlAt(engine, 700, 300 - 1), nullptr)
        << "only sideways: the track's height holds";
}

}  // namespace
}  // namespace wf
