// The showcase's species buttons in the real Showcase scene, headless.
#include "game/showcase/buttons.h"

#include <gtest/gtest.h>

#include <cctype>

#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui.h"

namespace wf {
namespace {

// Loads the real Showcase scene into an engine without a window and drives it as a player would,
// through button clicks and the pointer. Each test gets a fresh engine, loaded and advanced by one
// frame, with the scene's Buttons component at hand. The tests then compare that component's state
// with what the scene shows: which tree is active, where the camera stands, the title and the
// tree's rotation. Scene objects are looked up by path, so renaming one in the scene content
// breaks these tests.
class Showcase : public ::testing::Test {
  protected:
    // Game components are registered before the scene loads, so that their types are known when
    // its objects are built. A failed assertion here keeps the test body from running.
    void SetUp() override {
        registerGameComponents();
        engine = std::make_unique<Engine>(EngineOptions{WF_CONTENT_DIR});
        ASSERT_TRUE(engine->scenes().loadNow("Showcase"));
        engine->frame();
        b = engine->findComponent<Buttons>();
        ASSERT_NE(b, nullptr);
    }
    SceneObject& obj(const std::string& path) {
        SceneObject* o = engine->find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Returns names in the order of kSpecies. Comparing the whole list with a single name proves
    // both that this tree is shown and that the others are hidden.
    std::vector<std::string> shownTrees() {
        std::vector<std::string> out;
        for (const char* s : Buttons::kSpecies)
            if (obj(std::string("/Models/") + s).activeInHierarchy()) out.push_back(s);
        return out;
    }
    SceneObject& camera() { return obj("/Main Camera"); }
    // Counts 60 frames to the second and drops any fraction of a frame.
    void seconds(double s) {
        for (int i = 0, n = int(s * 60); i < n; ++i) engine->frame();
    }
    std::unique_ptr<Engine> engine;
    Buttons* b = nullptr;
};

struct Pick {
    const char* species;
    int index;
};
// The indexes are written out instead of being taken from Buttons::kSpecies, so current is checked
// against fixed numbers.
constexpr Pick kPicks[] = {{"Acacia", 0},  {"Baobab", 1}, {"Birch", 2},    {"Cedar", 3},
                           {"Cypress", 4}, {"Elm", 5},    {"Maple", 6},    {"Oak", 7},
                           {"Palm", 8},    {"Pine", 9},   {"Sycamore", 10}};

TEST_F(Showcase, OpensOnTheFirstTreeAlone) {
    EXPECT_EQ(shownTrees(), std::vector<std::string>{"Acacia"});
    EXPECT_TRUE(nearlyEqual(camera().position(), obj("/Views/Acacia").position()));
    EXPECT_EQ(obj("/Canvas/Title").get<Text>()->text, "Acacia");
}

// Each species' button, pressed as a player would, from a turned tree elsewhere; then again.
TEST_F(Showcase, EachButtonShowsItsTreeAloneFromItsView) {
    // With eleven species, a shift of 5 modulo 11 lands on a different tree each time: Acacia 0
    // starts from 5, Elm, and Maple 6 wraps round to 0, Acacia.
    for (const Pick& c : kPicks) {
        SCOPED_TRACE(c.species);
        // Start from another tree, turned away from its rest pose.
        b->pick((c.index + 5) % 11);
        seconds(1);
        SceneObject& tree = obj(std::string("/Models/") + c.species);
        // The tree is hidden at this point. Turning it by hand makes sure that the rest pose found
        // below comes from the press, not from a tree that was never turned.
        tree.setLocalRotation(Quat::axisAngle({0, 1, 0}, 77));

        SceneObject& button = obj(std::string("/Canvas/Species/") + c.species);
        // click() goes straight to the button, so this first checks that a pointer could really
        // get to it.
        ASSERT_TRUE(uiTapOn(*engine, button).reaches);
        ASSERT_TRUE(button.get<Button>()->click());
        // No frame runs between the click and these checks, so the whole switch has to happen
        // within the click itself.
        EXPECT_EQ(shownTrees(), std::vector<std::string>{c.species});
        SceneObject& view = obj(std::string("/Views/") + c.species);
        EXPECT_TRUE(nearlyEqual(camera().position(), view.position()));
        EXPECT_TRUE(nearlyEqual(camera().rotation(), view.rotation()));
        EXPECT_TRUE(nearlyEqual(tree.localRotation(), Quat{}));
        EXPECT_EQ(b->current, c.index);
        EXPECT_EQ(obj("/Canvas/Title").get<Text>()->text, c.species);
        std::string model = c.species;
        // Model names are in lower case, and only the first letter of a species differs: "Acacia"
        // gives "tree_acacia".
        model[0] = char(std::tolower(model[0]));
        EXPECT_EQ(tree.get<Renderer>()->model, "tree_" + model);

        // The second press in the same frame changes nothing more.
        Vec3 pos = camera().position();
        ASSERT_TRUE(button.get<Button>()->click());
        EXPECT_EQ(shownTrees(), std::vector<std::string>{c.species});
        // Exact equality is fair here, as pos was read from the same camera just before the second
        // press.
        EXPECT_EQ(camera().position(), pos);
        EXPECT_TRUE(nearlyEqual(tree.localRotation(), Quat{}));
    }
}

TEST_F(Showcase, TheShownTreeTurnsSlowlyAndADragTurnsIt) {
    SceneObject& tree = obj("/Models/Acacia");
    seconds(1);
    float turned = tree.localRotation().toEuler().y;
    // After one second the angle equals the speed in degrees per second. The tolerance also takes
    // in the one frame already run during setup.
    EXPECT_NEAR(turned, b->turnSpeed, 1.0f);

    // A press on the open view (no control there) takes hold; 100 px to the right turns it.
    Pointer& p = Pointer::of(*engine);
    // If a control lay at this point, the press would go to it and no drag would begin.
    ASSERT_EQ(uiControlAt(*engine, 640, 360), nullptr);
    p.moveTo(640, 360);
    p.press();
    engine->frame();
    EXPECT_TRUE(b->dragging());
    EXPECT_TRUE(p.dragging());
    // Taken after the press has been handled, so the turning done before it doesn't count in the
    // comparisons below.
    Quat before = tree.localRotation();
    seconds(1);  // held still: no turn of its own
    EXPECT_TRUE(nearlyEqual(tree.localRotation(), before));
    p.moveTo(740, 360);
    engine->frame();
    // The drag's turn is applied on top of the rotation held at the press: 100 pixels times
    // dragTurn, in degrees about the vertical axis.
    Quat expect = Quat::axisAngle({0, 1, 0}, 100 * b->dragTurn) * before;
    EXPECT_TRUE(nearlyEqual(tree.localRotation(), expect));
    p.release();
    engine->frame();
    EXPECT_FALSE(b->dragging());
    EXPECT_FALSE(p.dragging());
}

TEST_F(Showcase, APressOnAButtonIsNoDrag) {
    Pointer& p = Pointer::of(*engine);
    UiTap t = uiTapOn(*engine, obj("/Canvas/Species/Oak"));
    // Aims at the point the hit test gave for the Oak button, so the press belongs to the control
    // and must not take hold of the tree.
    p.moveTo(t.x, t.y);
    p.press();
    engine->frame();
    EXPECT_FALSE(b->dragging());
    p.release();
}

TEST_F(Showcase, BackLeadsToTheMenu) {
    ASSERT_TRUE(obj("/Canvas/Back").get<Button>()->click());
    engine->frame();
    EXPECT_EQ(engine->scenes().activeScene(), "MainMenu");
}

}  // namespace
}  // namespace wf
