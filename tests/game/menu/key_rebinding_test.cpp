// The settings' key list: a row waits for a key, takes it, swaps a key another action had, keeps
// the old one on Escape, and the choice is there at the next start.
#include "game/menu/key_rebinding.h"

#include "platform/input/key_bindings.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

// Builds a KeyRebinding list of 15 rows and plays both sides of a rebinding: rebind makes a row
// wait, and the test then hands a key or pad name straight to KeyBindings in place of real input.
// The row texts follow at the next frame, so a frame runs between a change and the check of its
// text. The store kept by MenuWorld carries the choice into a second start.
const LocalTime kBase = testing::at("2026-03-10T12:00:00");

std::string keysScene() {
    // The paths that refs writes must name the objects that numbered creates, so the prefix and
    // the count of 15 have to agree in both calls.
    return R"([{"name": "K", "components": [{"type": "KeyRebinding", "keyTexts": )" +
           testing::refs("/K/R", 15) + R"(, "hint": "/K/Hint"}],
      "children": [)" +
           testing::numbered("R", 15, R"([{"type": "Text"}])") +
           R"(, {"name": "Hint", "components": [{"type": "Text"}]}]}])";
}

TEST(KeyRebinding, ARowTakesTheNextKeyAndThePlayerKeepsIt) {
    testing::MenuWorld w;
    w.start(keysScene(), kBase);
    // Row i shows the action at index i of KeyBindings::actions(). The two asserts stop the test
    // if that order changes, since the rows are addressed by number from here on.
    const int engineRow = 9, hornRow = 5;
    ASSERT_EQ(KeyBindings::actions()[engineRow], "engine");
    ASSERT_EQ(KeyBindings::actions()[hornRow], "horn");
    EXPECT_EQ(w.comp<Text>("/K/R9").text, "Engine: E");

    auto& list = w.get<KeyRebinding>();
    list.rebind(engineRow);
    w.frames(1);
    EXPECT_EQ(w.comp<Text>("/K/R9").text, "Engine: press a key...");
    EXPECT_NE(w.comp<Text>("/K/Hint").text.find("Engine"), std::string::npos);
    KeyBindings& k = KeyBindings::of(*w.engine);
    // True means that the waiting row used up the press, not that a binding changed.
    EXPECT_TRUE(k.captureKey(w.prefs(), "Escape"));
    EXPECT_EQ(k.keys("engine"), std::vector<std::string>{"E"}) << "Escape keeps the old key";

    list.rebind(engineRow);
    // H is the horn's key until now, so the two actions trade keys and neither is left without
    // one.
    EXPECT_TRUE(k.captureKey(w.prefs(), "H"));
    EXPECT_FALSE(k.captureKey(w.prefs(), "J")) << "one key per press of a row";
    w.frames(1);
    EXPECT_EQ(w.comp<Text>("/K/R9").text, "Engine: H");
    EXPECT_EQ(w.comp<Text>("/K/R5").text, "Horn: E") << "the horn takes the engine's old key";

    // The new engine replaces the one that list and k refer to; neither may be used after this
    // call.
    w.start(keysScene(), kBase);
    EXPECT_EQ(w.comp<Text>("/K/R9").text, "Engine: H");
    // The reset goes back to the built-in E, although this engine started with the saved H.
    w.get<KeyRebinding>().ResetKeys();
    w.frames(1);
    EXPECT_EQ(w.comp<Text>("/K/R9").text, "Engine: E");
}

TEST(KeyRebinding, ARowTakesAPadControlAndShowsThePadsToo) {
    testing::MenuWorld w;
    // Unlike keysScene, this scene wires no hint text, so the list also has to work without one.
    std::string scene = R"([{"name": "K", "components": [{"type": "KeyRebinding", "keyTexts": )" +
                        testing::refs("/K/R", 15) + R"(, "padTexts": )" +
                        testing::refs("/K/P", 15) + R"(}], "children": [)" +
                        testing::numbered("R", 15, R"([{"type": "Text"}])") + ", " +
                        testing::numbered("P", 15, R"([{"type": "Text"}])") + "]}]";
    w.start(scene, kBase);
    EXPECT_EQ(w.comp<Text>("/K/P0").text, "RT, D-pad up");
    EXPECT_EQ(w.comp<Text>("/K/P2").text, "Stick left, D-pad left");
    EXPECT_EQ(w.comp<Text>("/K/P9").text, "X");
    auto& list = w.get<KeyRebinding>();
    // One rebind opens the row for both devices, and each text shows its own prompt. The pad
    // answer below ends both prompts but changes only the pad control.
    list.rebind(9);
    w.frames(1);
    EXPECT_EQ(w.comp<Text>("/K/R9").text, "Engine: press a key...");
    EXPECT_EQ(w.comp<Text>("/K/P9").text, "or a pad button...");
    KeyBindings& k = KeyBindings::of(*w.engine);
    // The control is captured under its lower-case name and shown as LB. It was the left
    // indicator's until now, so the engine's X moves to row 6.
    EXPECT_TRUE(k.capturePad(w.prefs(), "lb"));
    w.frames(1);
    EXPECT_EQ(w.comp<Text>("/K/P9").text, "LB");
    EXPECT_EQ(w.comp<Text>("/K/P6").text, "X") << "the left indicator takes the engine's X";
    EXPECT_EQ(w.comp<Text>("/K/R9").text, "Engine: E") << "the key stays";

    w.start(scene, kBase);
    EXPECT_EQ(w.comp<Text>("/K/P9").text, "LB") << "remembered";
    // The same reset that restores the keys also restores the pad controls.
    w.get<KeyRebinding>().ResetKeys();
    w.frames(1);
    EXPECT_EQ(w.comp<Text>("/K/P9").text, "X");
}

}  // namespace
}  // namespace wf
