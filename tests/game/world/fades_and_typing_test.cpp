// TransparencyController's image fades and autoType's typewriter, in game time.
#include <gtest/gtest.h>

#include "game/world/auto_type.h"
#include "game/world/transparency_controller.h"
#include "platform/core/log.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

using testing::MenuWorld;

// Checks two effects that run over game time: images fading to a given alpha, and text typed
// letter by letter. Each test starts a small scene from JSON, triggers the effect by a method call
// or by activating the object, then counts frames of 1/60 s and compares the state with the value
// due at that moment. Both effects do their first step at once, before another frame runs, so the
// frame counts have to allow for it.
const char* kImages = R"([
  {"name": "Fader", "components": [{"type": "TransparencyController", "transitionDuration": 0.5,
    "images": ["/A", "/B", "/C"]}]},
  {"name": "A", "components": [{"type": "Image", "color": [1, 0, 0, 1]}]},
  {"name": "B", "components": [{"type": "Image", "color": [0, 1, 0, 0.3137255]}]},
  {"name": "C", "components": [{"type": "Image", "color": [0, 0, 1, 0.5]}]}
])";

TEST(TransparencyController, FadesEveryImageTogetherOverTheDurationAndEndsExactlyAtTheTarget) {
    MenuWorld world;
    world.start(kImages, testing::at("2026-12-24T09:00:00"));
    auto& fader = world.get<TransparencyController>();
    Image& a = world.comp<Image>("/A");
    Image& b = world.comp<Image>("/B");
    Image& c = world.comp<Image>("/C");
    fader.SetTransparencyTo80();
    // The first step runs at once with this frame's length.
    EXPECT_NEAR(a.color.a, 1 + (80 / 255.0 - 1) * (1.0 / 60 / 0.5), 1e-4);
    // With the step already done this makes 15 of 30 steps, or half-way: A is at about 0.657 and C
    // at about 0.407.
    world.frames(14);  // game time 0.25 s into the fade
    EXPECT_NEAR(a.color.a, 1 + (80 / 255.0 - 1) * 0.5, 1e-3);
    EXPECT_EQ(a.color.r, 1) << "the colour stays";
    EXPECT_NEAR(b.color.a, 80 / 255.0, 1e-6) << "already there";
    EXPECT_NEAR(c.color.a, 0.5 + (80 / 255.0 - 0.5) * 0.5, 1e-3) << "all fade at once";
    EXPECT_EQ(fader.runningSequences(), 3) << "a fade at its target still takes its time";
    // That makes 35 steps where 30 are enough. The alpha must then be the target itself, without
    // rounding left over from the steps.
    world.frames(20);
    EXPECT_EQ(fader.runningSequences(), 0);
    for (Image* i : {&a, &b, &c}) EXPECT_FLOAT_EQ(i->color.a, 80 / 255.0f);

    fader.ResetTransparencyTo255();
    world.frames(40);
    for (Image* i : {&a, &b, &c}) EXPECT_FLOAT_EQ(i->color.a, 1);
}

TEST(TransparencyController, HaltsWithTheClockAndAMissingImageEndsTheLoop) {
    MenuWorld world;
    world.start(kImages, testing::at("2026-12-24T09:00:00"));
    auto& fader = world.get<TransparencyController>();
    // B sits between A and C in the list, so the loop has already started A's fade when it meets
    // the gap.
    world.engine->destroy(world.obj("/B"));
    world.engine->clock().setTimeScale(0);
    // The fade's first step uses the current frame's length. This frame makes that length zero;
    // otherwise A would move a little as soon as the fade started.
    world.frames(1);
    fader.SetTransparencyTo80();
    world.frames(60);
    EXPECT_FLOAT_EQ(world.comp<Image>("/A").color.a, 1) << "no progress at time scale 0";
    EXPECT_EQ(fader.runningSequences(), 1) << "A fades; B is gone, so C is never started";
    world.engine->clock().setTimeScale(1);
    world.frames(40);
    EXPECT_FLOAT_EQ(world.comp<Image>("/A").color.a, 80 / 255.0f);
    EXPECT_FLOAT_EQ(world.comp<Image>("/C").color.a, 0.5f);
}

// The text goes into the JSON as it is, so it must not need escaping. The target is raw JSON too:
// a path brings its own quotes, while null leaves the reference unset.
std::string typingScene(const std::string& text, bool shown = false,
                        const char* target = "\"/T\"") {
    return std::string(R"([{"name": "T", "active": )") + (shown ? "true" : "false") +
           R"(, "components": [{"type": "Text", "text": ")" + text +
           R"("}, {"type": "autoType", "targetTextComponent": )" + target + "}]}]";
}

TEST(autoType, TypesEightLettersOneASecondAndRestoresTheWholeTextWhenHidden) {
    MenuWorld world;
    world.start(typingScene("ABCDEFGH"), testing::at("2026-12-24T09:00:00"));
    Text& t = world.comp<Text>("/T");
    EXPECT_EQ(t.text, "ABCDEFGH") << "nothing happens while hidden";
    world.obj("/T").setActive(true);
    EXPECT_EQ(t.text, "A");
    for (int k = 1; k < 8; ++k) {
        // The letters are one second apart, with the first at time zero. For k = 1 the text is
        // still "A" after 59 frames and becomes "AB" on the 60th.
        world.frames(59);
        EXPECT_EQ(t.text.size(), size_t(k)) << "just before second " << k;
        world.frames(1);
        EXPECT_EQ(t.text, std::string("ABCDEFGH").substr(0, size_t(k) + 1)) << "at second " << k;
    }
    world.obj("/T").setActive(false);
    world.obj("/T").setActive(true);
    // 2.5 seconds after the restart, the letters due at 0, 1 and 2 seconds are there.
    world.frames(150);
    EXPECT_EQ(t.text, "ABC") << "a fresh start of the same text";
    world.obj("/T").setActive(false);
    EXPECT_EQ(t.text, "ABCDEFGH") << "hidden half-way: the whole text";
}

TEST(autoType, AStallLongerThanTheTimeLeftShowsTheRestAtOnceAndLettersStayWhole) {
    MenuWorld world;
    world.start(typingScene("Café au lait"), testing::at("2026-12-24T09:00:00"));
    Text& t = world.comp<Text>("/T");
    world.obj("/T").setActive(true);
    // 132 frames are 2.2 s, and the fourth letter is due at 2.0 s. Spaces count among the twelve.
    // The é takes two bytes in UTF-8, so the expected text has five bytes for four letters.
    world.frames(60 * 2 + 12);  // twelve letters, 2/3 s each: four so far
    EXPECT_EQ(t.text, "Caf\xc3\xa9");
    // 2.2 s plus 7 s is 9.2 s, so all the remaining letters fall due within a single frame.
    world.engine->frame(7.0);  // one long frame beyond the 8 s
    EXPECT_EQ(t.text, "Café au lait");
}

TEST(autoType, SaysWhatIsMissing) {
    MenuWorld world;
    LogCapture log;
    // The object is active from the start here, so the component runs, and logs, without a call to
    // setActive.
    world.start(typingScene("", true), testing::at("2026-12-24T09:00:00"));
    EXPECT_TRUE(log.contains("Target text is empty!"));
    world.start(typingScene("x", true, "null"), testing::at("2026-12-24T09:00:00"));
    EXPECT_TRUE(log.contains("Target Text component is not assigned!"));
}

}  // namespace
}  // namespace wf
