// The pointer's picture: over a control, over nothing, over a locked control, while pressed and
// while dragging; and that it follows the player into the next scene.
#include "game/showcase/cursors.h"

#include <gtest/gtest.h>

#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// Checks which cursor picture the pointer shows, on two small scenes written to a temporary
// directory. Setup writes the files, starts an engine on that directory, loads the first scene and
// runs a frame. Tests then move, press or drag with the engine's pointer and run another frame,
// after which the chosen shape is read from the pointer by name. One test asks for the shape
// directly instead, without a frame. Only the first scene contains a Cursors component, which is
// what lets the scene change test show that it lives on.
class CursorsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerGameComponents();
        dir.write("scenes/scenes.json", R"({"scenes": ["Ui", "Next"]})");
        // Positions are corners, and a child's counts from its parent. Play covers x 100 to 300
        // and y 100 to 200, and its label starts at 110, 110. The test points below are picked
        // from these rectangles, so moving one here means checking them again.
        dir.write("scenes/Ui.json", R"({"objects": [
            {"name": "Pointer", "components": [{"type": "Cursors"}]},
            {"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
                {"name": "Play", "components": [
                    {"type": "RectTransform", "position": [100, 100, 0], "size": [200, 100, 0]},
                    {"type": "Image"}, {"type": "Button"}],
                 "children": [{"name": "Label", "components": [
                    {"type": "RectTransform", "position": [10, 10, 0], "size": [80, 30, 0]},
                    {"type": "Text", "text": "Play"}]}]},
                {"name": "Locked", "components": [
                    {"type": "RectTransform", "position": [100, 300, 0], "size": [200, 100, 0]},
                    {"type": "Button", "interactable": false}]},
                {"name": "Volume", "components": [
                    {"type": "RectTransform", "position": [400, 100, 0], "size": [300, 40, 0]},
                    {"type": "Slider"}]},
                {"name": "Backdrop", "components": [
                    {"type": "RectTransform", "position": [800, 100, 0], "size": [300, 300, 0]},
                    {"type": "Image"}]}]}]})");
        dir.write("scenes/Next.json", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
                {"name": "Go", "components": [
                    {"type": "RectTransform", "position": [0, 0, 0], "size": [200, 100, 0]},
                    {"type": "Button"}]}]}]})");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        ASSERT_TRUE(engine->scenes().loadNow("Ui"));
        engine->frame();
    }
    Pointer& pointer() { return Pointer::of(*engine); }
    const char* shown() { return cursorName(pointer().cursor); }

    // Declared before the engine because members are destroyed in reverse order: the engine goes
    // first, while its content directory still exists.
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
};

// The flags add up: a row that holds the slider or drags a model also sets press, as a real drag
// would.
struct CursorCase {
    const char* what;
    float x, y;
    bool press;       // the button held
    bool holdSlider;  // the press went to the slider's knob
    bool gameDrag;    // a component holds a drag (a model turned by hand)
    const char* cursor;
};

TEST_F(CursorsTest, PicksThePictureForWhatThePointerIsOverAndDoing) {
    // The rows fix an order of precedence. At 500, 120 the slider gives a hand, but a grab once
    // its knob is held, and a plain press on the Play button turns its hand into a click. A held
    // slider keeps the grab at 600, 600, where there is no control at all.
    const CursorCase cases[] = {
        {"over a button", 200, 150, false, false, false, "hand"},
        {"over a button's label", 120, 120, false, false, false, "hand"},
        {"over a slider", 500, 120, false, false, false, "hand"},
        {"over empty space", 600, 600, false, false, false, "arrow"},
        {"over a picture that does nothing", 900, 200, false, false, false, "arrow"},
        {"over a locked button", 200, 350, false, false, false, "arrow"},
        {"pressed on a button", 200, 150, true, false, false, "click"},
        {"pressed on empty space", 600, 600, true, false, false, "click"},
        {"dragging a slider's knob", 500, 120, true, true, false, "grab"},
        {"a slider dragged off its track", 600, 600, true, true, false, "grab"},
        {"dragging a model", 600, 600, true, false, true, "grab"},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The move comes before the press, so that the press lands at this row's position and not
        // at the previous one's.
        pointer().moveTo(c.x, c.y);
        if (c.press) pointer().press();
        if (c.holdSlider) pointer().holdControl(*engine->find("/Canvas/Volume"), true);
        if (c.gameDrag) pointer().beginDrag();
        engine->frame();
        EXPECT_STREQ(shown(), c.cursor);
        // The drag, the press and any hold must end before the next row, since all rows share one
        // pointer. The frame lets the release take effect, and the check after it would catch a
        // hold left over.
        if (c.gameDrag) pointer().endDrag();
        pointer().release();
        engine->frame();
        EXPECT_FALSE(pointer().dragging());
    }
}

TEST_F(CursorsTest, AnOfferedGrabShowsTheHandOnlyWhereNoControlIs) {
    pointer().moveTo(600, 600);
    // No frame runs before the two checks, so the same offer is still standing when the pointer
    // moves on to the locked button.
    pointer().offerGrab();
    EXPECT_EQ(Cursors::shapeFor(*engine, pointer()), CursorShape::Hand);
    pointer().moveTo(200, 350);  // a locked control takes the pointer, so nothing is grabbed
    EXPECT_EQ(Cursors::shapeFor(*engine, pointer()), CursorShape::Arrow);
    // A frame uses up the offer, so a component that wants to keep the hand showing has to offer
    // again each frame.
    engine->frame();
    EXPECT_FALSE(pointer().grabOffered());
}

TEST_F(CursorsTest, AHeldSliderDestroyedMidDragHoldsNothing) {
    pointer().moveTo(500, 120);
    pointer().press();
    pointer().holdControl(*engine->find("/Canvas/Volume"), true);
    EXPECT_TRUE(pointer().dragging());
    // Loading the next scene destroys the slider while the pointer still holds it. The check
    // follows without a frame or a release in between, so the hold must end with the object
    // itself.
    ASSERT_TRUE(engine->scenes().loadNow("Next"));
    EXPECT_FALSE(pointer().dragging());
    pointer().release();
}

TEST_F(CursorsTest, LivesOnIntoTheNextSceneAndTheMouseLeavingShowsTheArrow) {
    ASSERT_TRUE(engine->scenes().loadNow("Next"));
    engine->frame();
    // The middle of the Go button, which covers 200 by 100 from the corner.
    pointer().moveTo(100, 50);
    engine->frame();
    EXPECT_STREQ(shown(), "hand");
    // The pointer was last over a button, so an arrow here shows that leaving counts for more than
    // the old position.
    pointer().leave();
    engine->frame();
    EXPECT_STREQ(shown(), "arrow");
    EXPECT_EQ(pointer().picture(CursorShape::Grab).path, "sprites/cursors/grab.png");
}

TEST(CursorNames, ReadBackAsTheirShapes) {
    for (CursorShape c :
         {CursorShape::Arrow, CursorShape::Hand, CursorShape::Grab, CursorShape::Click}) {
        // Starts as Arrow, so for the other three shapes the comparison also proves that parsing
        // wrote the result.
        CursorShape back = CursorShape::Arrow;
        EXPECT_TRUE(parseCursorName(cursorName(c), back));
        EXPECT_EQ(back, c);
    }
    CursorShape unused;
    EXPECT_FALSE(parseCursorName("crosshair", unused));
}

}  // namespace
}  // namespace wf
