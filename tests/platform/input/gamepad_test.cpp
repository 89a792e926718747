// Gamepad mapping: sticks and triggers onto the driving axes, buttons onto Input's buttons, and
// a pad pulled out lets go of everything it held.
#include "platform/input/gamepad.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/key_bindings.h"

namespace wf {
namespace {

// Feeds hand-made pad states through GamepadFeed::apply and checks what reaches the axes and
// buttons of Input. Each call passes the pads connected in that frame, and an empty list means
// that none is left. The feed remembers what it pressed, so a press and its release have to go
// through the same feed. Input::frameEnd separates frames for the pressed and released queries.
// The rebinding test also passes a KeyBindings, which decides the action behind each control.
TEST(InputGamepad, SticksAndTriggersFeedTheDrivingAxes) {
    Engine engine;
    Input& in = Input::of(engine);
    GamepadFeed feed;
    GamepadState p;
    p.leftX = -1;
    // Triggers have the same dead zone of 0.15 as the sticks, with the rest stretched to the full
    // range: (0.575 - 0.15) / 0.85 = 0.5.
    p.triggerRight = 0.575f;
    feed.apply(in, {p});
    EXPECT_FLOAT_EQ(in.axis("steer"), -1);
    EXPECT_NEAR(in.axis("throttle"), 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(in.axis("brake"), 0);
    p.leftX = 0.1f;  // inside the dead zone
    p.triggerRight = 0;
    p.triggerLeft = 1;
    feed.apply(in, {p});
    EXPECT_FLOAT_EQ(in.axis("steer"), 0);
    EXPECT_FLOAT_EQ(in.axis("throttle"), 0);
    EXPECT_FLOAT_EQ(in.axis("brake"), 1);
    // The keyboard's axis and the pad's add up, clamped.
    in.setAxis("steer", 1);
    // The pad's share is (0.6 - 0.15) / 0.85, about 0.53, so with the keyboard's 1 the sum is
    // clamped to 1.
    p.leftX = 0.6f;
    feed.apply(in, {p});
    EXPECT_FLOAT_EQ(in.axis("steer"), 1);
    in.setAxis("steer", -1);
    // No apply in between: Input keeps the pad's share apart from the keyboard's and adds them
    // when read, here -1 + 0.53, about -0.47.
    EXPECT_NEAR(in.axis("steer"), -1 + (0.6f - 0.15f) / 0.85f, 1e-4);
}

TEST(InputGamepad, ButtonsPressAndReleaseOnceAndUnplugLetsGo) {
    Engine engine;
    Input& in = Input::of(engine);
    GamepadFeed feed;
    GamepadState p;
    p.a = true;
    p.start = true;
    p.leftX = 0.9f;
    feed.apply(in, {p});
    EXPECT_TRUE(in.held("handbrake"));
    EXPECT_TRUE(in.pressedThisFrame("pause"));
    // Without the end of the frame, the first press would still count as pressed in this frame and
    // the next check would prove nothing.
    in.frameEnd();
    feed.apply(in, {p});
    EXPECT_FALSE(in.pressedThisFrame("pause")) << "held is not pressed again";
    EXPECT_TRUE(in.held("pause"));
    // A key the keyboard holds is not let go by a pad that never pressed it.
    in.setButton("horn", true);
    feed.apply(in, {p});
    EXPECT_TRUE(in.held("horn"));
    // Pulled out: everything it held goes up, the steering goes back to centre.
    feed.apply(in, {});
    EXPECT_FALSE(in.held("handbrake"));
    EXPECT_TRUE(in.releasedThisFrame("pause"));
    EXPECT_FLOAT_EQ(in.axis("steer"), 0);
    EXPECT_TRUE(in.held("horn"));
}

TEST(InputGamepad, EveryDashboardButtonIsOnThePad) {
    struct Case {
        // A pointer to member lets each row name the pad field it sets, which `p.*c.button`
        // applies below.
        bool GamepadState::*button;
        const char* action;
    } cases[] = {{&GamepadState::b, "horn"},
                 {&GamepadState::y, "lights"},
                 {&GamepadState::leftShoulder, "indicatorLeft"},
                 {&GamepadState::rightShoulder, "indicatorRight"},
                 {&GamepadState::leftStick, "hazard"},
                 {&GamepadState::x, "engine"},
                 {&GamepadState::start, "pause"},
                 {&GamepadState::rightStick, "camera"},
                 {&GamepadState::guide, "wipers"},
                 {&GamepadState::back, "gear"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Engine engine;
        Input& in = Input::of(engine);
        GamepadFeed feed;
        GamepadState p;
        p.*c.button = true;
        feed.apply(in, {p});
        EXPECT_TRUE(in.pressedThisFrame(c.action));
        in.frameEnd();
        // The pad is still connected but has nothing pressed, so this is an ordinary release and
        // not an unplug.
        feed.apply(in, {GamepadState{}});
        EXPECT_TRUE(in.releasedThisFrame(c.action));
    }
}

TEST(InputGamepad, TheRightStickLooksAroundAndLetsGo) {
    Engine engine;
    Input& in = Input::of(engine);
    GamepadFeed feed;
    GamepadState p;
    p.rightX = -1;
    p.rightY = 0.1f;  // inside the dead zone
    feed.apply(in, {p});
    EXPECT_FLOAT_EQ(in.axis("lookX"), -1);
    EXPECT_FLOAT_EQ(in.axis("lookY"), 0);
    EXPECT_FLOAT_EQ(in.axis("steer"), 0) << "the right stick does not steer";
    feed.apply(in, {});
    EXPECT_FLOAT_EQ(in.axis("lookX"), 0);
}

TEST(InputGamepad, TheBindingsDecideWhatEachControlDoes) {
    Engine engine;
    Input& in = Input::of(engine);
    KeyBindings& k = KeyBindings::of(engine);
    // The order of these three matters, since a taken control is swapped. Throttle takes A and the
    // handbrake gets RT; the engine then takes RT and the handbrake gets X; last, steerLeft takes
    // LB and the left indicator gets the stick's left half. The cases below rely on this outcome.
    ASSERT_TRUE(k.bindPad(engine.prefs(), "throttle", "a"));
    ASSERT_TRUE(k.bindPad(engine.prefs(), "engine", "rt"));
    ASSERT_TRUE(k.bindPad(engine.prefs(), "steerLeft", "lb"));
    struct Case {
        const char* how;
        GamepadState pad;
        float throttle, steer;
        const char* held;  // the one button held, or ""
    };
    // Builds a state with everything at rest except what `set` changes.
    auto with = [](auto set) {
        GamepadState p;
        set(p);
        return p;
    };
    const Case cases[] = {
        {"A is the throttle now", with([](GamepadState& p) { p.a = true; }), 1, 0, ""},
        {"the right trigger starts the engine",
         with([](GamepadState& p) { p.triggerRight = 0.9f; }), 0, 0, "engine"},
        {"a light touch of the trigger is no press",
         with([](GamepadState& p) { p.triggerRight = 0.3f; }), 0, 0, ""},
        {"LB steers left", with([](GamepadState& p) { p.leftShoulder = true; }), 0, -1, ""},
        {"the stick left no longer steers: it took LB's place, the left indicator",
         with([](GamepadState& p) { p.leftX = -1; }), 0, 0, "indicatorLeft"},
        {"but still right", with([](GamepadState& p) { p.leftX = 1; }), 0, 1, ""},
        {"X took the engine's old place: the handbrake", with([](GamepadState& p) { p.x = true; }),
         0, 0, "handbrake"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Input is shared by all the cases while the feed is new in each, so the closing apply
        // with no pads has to release this case's controls before its feed goes away.
        GamepadFeed feed;
        feed.apply(in, {c.pad}, k);
        EXPECT_FLOAT_EQ(in.axis("throttle"), c.throttle);
        EXPECT_FLOAT_EQ(in.axis("steer"), c.steer);
        for (const std::string& a : KeyBindings::actions())
            if (!Input::isAxisKey(a)) {
                // Checks the other buttons as well, so a control that triggers a second action
                // fails too.
                EXPECT_EQ(in.held(a), a == c.held) << a;
            }
        feed.apply(in, {}, k);
    }
    // The first state is the current one and the second the one before. The answer is the binding
    // name of a control that has newly been pushed, with a sign for a stick's direction.
    EXPECT_EQ(padControlPushed(with([](GamepadState& p) { p.triggerLeft = 0.8f; }), {}), "lt");
    EXPECT_EQ(padControlPushed(with([](GamepadState& p) { p.leftY = -0.9f; }), {}), "lefty-");
    EXPECT_EQ(padControlPushed(with([](GamepadState& p) { p.b = true; }),
                               with([](GamepadState& p) { p.b = true; })),
              "")
        << "held from before is no push";
}

TEST(InputGamepad, TwoPadsTogetherTheStrongestPushWins) {
    Engine engine;
    Input& in = Input::of(engine);
    GamepadFeed feed;
    GamepadState a, b;
    a.leftX = 0.3f;
    b.leftX = -1;
    b.y = true;
    a.dpadUp = true;
    // The pads are merged control by control: the second one's full left beats the first one's
    // slight right, while throttle and lights each come from the one pad that pushes them.
    feed.apply(in, {a, b});
    EXPECT_FLOAT_EQ(in.axis("steer"), -1);
    EXPECT_FLOAT_EQ(in.axis("throttle"), 1);
    EXPECT_TRUE(in.held("lights"));
    // The edge of the dead zone still counts as rest, full deflection reaches exactly 1, and
    // larger values are clamped.
    EXPECT_FLOAT_EQ(stickWithDeadZone(0.15f), 0);
    EXPECT_FLOAT_EQ(stickWithDeadZone(-1), -1);
    EXPECT_FLOAT_EQ(stickWithDeadZone(2), 1);
}

}  // namespace
}  // namespace wf
