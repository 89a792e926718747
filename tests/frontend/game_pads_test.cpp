// Game pads through SDL: our control names in SDL's numbering, and a virtual controller read
// back as a pad, a tap shorter than a frame included.
#include "frontend/game_pads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wf {
namespace {

TEST(GamePads, ControlNamesFollowSdlsNumbering) {
    const std::pair<const char*, const char*> buttons[] = {{"a", "a"},
                                                           {"b", "b"},
                                                           {"x", "x"},
                                                           {"y", "y"},
                                                           {"back", "back"},
                                                           {"guide", "guide"},
                                                           {"start", "start"},
                                                           {"ls", "leftstick"},
                                                           {"rs", "rightstick"},
                                                           {"lb", "leftshoulder"},
                                                           {"rb", "rightshoulder"},
                                                           {"up", "dpup"},
                                                           {"down", "dpdown"},
                                                           {"left", "dpleft"},
                                                           {"right", "dpright"}};
    // Comparing sizes catches a control added to the table but not to this list; the loop alone
    // would miss it.
    ASSERT_EQ(gamepadButtons().size(), std::size(buttons));
    for (auto [ours, sdl] : buttons) {
        SCOPED_TRACE(ours);
        const GamepadButtonInfo* b = gamepadButton(ours);
        ASSERT_NE(b, nullptr);
        // Subtracting the start of the table gives the entry's position, which must equal SDL's
        // number for that control. "b" is second, so 1 on both sides. Reordering the table
        // therefore breaks the mapping even if every name stays.
        EXPECT_EQ(int(b - gamepadButtons().data()),
                  int(SDL_GameControllerGetButtonFromString(sdl)));
    }
    const std::pair<const char*, const char*> axes[] = {
        {"leftx", "leftx"},   {"lefty", "lefty"},    {"rightx", "rightx"},
        {"righty", "righty"}, {"lt", "lefttrigger"}, {"rt", "righttrigger"}};
    ASSERT_EQ(gamepadAxes().size(), std::size(axes));
    for (auto [ours, sdl] : axes) {
        SCOPED_TRACE(ours);
        const GamepadAxisInfo* a = gamepadAxis(ours);
        ASSERT_NE(a, nullptr);
        // The same rule for the axes: "rt" is the sixth entry, position 5, which is SDL's number
        // for the right trigger.
        EXPECT_EQ(int(a - gamepadAxes().data()), int(SDL_GameControllerGetAxisFromString(sdl)));
    }
}

// SDL counts the starts of a subsystem, so the destructor gives back only a start that succeeded.
struct SdlEvents {
    bool ok = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    ~SdlEvents() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
};

// Empties SDL's queue into the pads. Polling also makes SDL gather device changes, so a change to
// the virtual controller reaches GamePads only after a call to this.
void pump(GamePads& pads) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.onEvent(e);
}

TEST(GamePads, AVirtualControllerReadsBackAsAPadWithItsShortTaps) {
    // Declared first so that it is destroyed last, after the pads and the virtual controller that
    // need SDL running.
    SdlEvents events;
    ASSERT_TRUE(events.ok) << SDL_GetError();
    GamePads pads;
    std::string error;
    auto pad = VirtualPad::attach(error);
    if (!pad) GTEST_SKIP() << error;
    pump(pads);
    auto now = pads.read();
    ASSERT_EQ(now.size(), 1u) << "the plugged-in controller is opened";
    EXPECT_FALSE(now[0].a);
    EXPECT_FLOAT_EQ(now[0].triggerRight, 0) << "a released trigger reads 0, not half way";

    // Table positions serve as the control numbers the virtual pad takes, which works because they
    // equal SDL's, as the test above checks.
    size_t a = size_t(gamepadButton("a") - gamepadButtons().data());
    size_t rt = size_t(gamepadAxis("rt") - gamepadAxes().data());
    size_t lx = size_t(gamepadAxis("leftx") - gamepadAxes().data());
    pad->setAxis(rt, 1);
    pad->setAxis(lx, -0.5f);
    pad->setButton(a, true);
    // The press has to be delivered before the release is made; without this pump the two could
    // cancel out and no tap would be seen.
    pump(pads);
    // Released again before the next frame reads the pads: the press still counts once.
    pad->setButton(a, false);
    pump(pads);
    now = pads.read();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(now[0].a);
    // SDL carries axes as 16-bit integers, so a value such as -0.5 may come back a tiny step away;
    // hence the tolerance.
    EXPECT_NEAR(now[0].triggerRight, 1, 1e-3);
    EXPECT_NEAR(now[0].leftX, -0.5f, 1e-3);
    // No pump in between: the reading before this one alone has used up the remembered tap.
    now = pads.read();
    EXPECT_FALSE(now[0].a) << "a press counts in one read only";

    pad.reset();  // pulled out
    // The removal also arrives as an event, so the pad leaves the list only after this pump.
    pump(pads);
    EXPECT_TRUE(pads.read().empty());
}

}  // namespace
}  // namespace wf
