// The fuel gauge on the real accelerator pedal: the warning bands, burning in game time while
// the pedal is held, the empty tank, and the global audio pause it leaves behind.
#include "game/cockpit/fuel_guage.h"

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"
#include "tests/game/cockpit/cockpit_fixture.h"

namespace wf {
namespace {

class Fuel : public Cockpit {
  protected:
    void SetUp() override {
        drive(0, 1);
        fuel = engine->findComponent<fuelGuage>();
        ASSERT_NE(fuel, nullptr);
        pedal = engine->find("/Canvas/UIButtons/Accelerate")->get<Selectable>();
        ASSERT_NE(pedal, nullptr);
        ASSERT_EQ(&fuel->object(), &pedal->object()) << "the gauge sits on the accelerator";
        // The pedal is held for long stretches: with the engine off the bus stays where it is,
        // away from the route's stops and fail volumes, which would take the controls away.
        gp->players[1].get<Vehicle>()->stopEngine();
    }
    float& level() { return fuel->fuelGauge->fillAmount; }
    bool warning() { return gp->lowFuelMSG->activeSelf(); }
    // Steps frames, counting how often the low-fuel message comes up.
    int run(double s) {
        int shows = 0;
        for (int i = 0, n = int(std::llround(s * 60)); i < n; ++i) {
            bool was = warning();
            engine->frame();
            if (!was && warning()) ++shows;
        }
        return shows;
    }
    fuelGuage* fuel = nullptr;
    Selectable* pedal = nullptr;
};

TEST_F(Fuel, TheBandsAndTheirEdges) {
    struct Case {
        float start, rate;
        double hold;         // seconds with the pedal held
        int warnings;        // messages shown on the way
        bool first, second;  // flags after
        float end;           // fill after (within a frame's burn)
    };
    const Case cases[] = {
        // Exactly on the edges: the bands are open, nothing fires.
        {0.2f, 0, 0.1, 0, false, false, 0.2f},
        {0.15f, 0, 0.1, 0, false, false, 0.15f},
        {0.08f, 0, 0.1, 0, false, false, 0.08f},
        {0.05f, 0, 0.1, 0, false, false, 0.05f},
        // Inside each band once.
        {0.19f, 0, 0.1, 1, true, false, 0.19f},
        {0.07f, 0, 0.1, 1, false, true, 0.07f},
        // A tank starting at 0.1 meets only the second band on its way down.
        {0.1f, 0.005f, 12, 1, false, true, 0.04f},
        // From above both bands at the default rate: each warning once per descent.
        {0.25f, 0.005f, 40, 2, true, true, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start) + " holding " + std::to_string(c.hold));
        drive(0, 1);
        SetUp();
        level() = c.start;
        fuel->depletionRate = c.rate;
        pedal->pointerDown();
        int shown = run(c.hold);
        pedal->pointerUp();
        EXPECT_EQ(shown, c.warnings);
        EXPECT_EQ(fuel->hasTriggeredLowFuel1, c.first);
        EXPECT_EQ(fuel->hasTriggeredLowFuel2, c.second);
        EXPECT_NEAR(level(), c.end, 0.0005);
        EXPECT_FALSE(gp->panels[2].activeSelf());
    }
}

TEST_F(Fuel, EachBandLastsItsShareOfPressingAndTheMessageSixSeconds) {
    level() = 0.21f;
    fuel->depletionRate = 0.005f;
    pedal->pointerDown();
    double t = 0, firstAt = -1, secondAt = -1, firstGone = -1;
    while (level() > 0.04f && t < 60) {
        engine->frame();
        t += 1.0 / 60;
        if (firstAt < 0 && fuel->hasTriggeredLowFuel1) firstAt = t;
        if (firstAt >= 0 && firstGone < 0 && !warning()) firstGone = t;
        if (secondAt < 0 && fuel->hasTriggeredLowFuel2) secondAt = t;
    }
    EXPECT_NEAR(firstAt, 0.01 / 0.005, 0.05) << "0.21 -> 0.2 takes 2 s";
    EXPECT_NEAR(firstGone - firstAt, 6, 0.05);
    EXPECT_NEAR(secondAt - firstAt, (0.2 - 0.08) / 0.005, 0.05) << "24 s on to the second band";
}

TEST_F(Fuel, OnlyHeldPedalsAndRunningClocksBurn) {
    level() = 0.9f;
    fuel->depletionRate = 0.01f;
    run(2);
    EXPECT_EQ(level(), 0.9f) << "no finger, no burn";
    pedal->pointerDown();
    run(1);
    EXPECT_NEAR(level(), 0.89f, 1e-4);
    engine->clock().setTimeScale(0);
    run(3);
    EXPECT_NEAR(level(), 0.89f, 1e-4) << "no game time, no burn";
    engine->clock().setTimeScale(1);
    pedal->pointerUp();
    float lifted = level();
    run(2);
    EXPECT_EQ(level(), lifted) << "lifting the finger stops it at once";
    // The throttle key is the same pedal on a desktop.
    Input::of(*engine).setKey("throttle", true);
    run(1);
    Input::of(*engine).setKey("throttle", false);
    EXPECT_NEAR(level(), lifted - 0.01f, 1e-4);
    // Climbing back over 0.2 clears a warning and its flags.
    level() = 0.18f;
    run(0.1);
    EXPECT_TRUE(warning());
    level() = 0.3f;
    run(0.1);
    EXPECT_FALSE(warning());
    EXPECT_FALSE(fuel->hasTriggeredLowFuel1);
}

TEST_F(Fuel, AnEmptyTankFailsBrakesAndSilencesEvenWithAWarningUp) {
    level() = 0.06f;
    fuel->depletionRate = 0.02f;
    pedal->pointerDown();
    run(0.1);
    EXPECT_TRUE(warning());
    run(3.1);
    EXPECT_EQ(level(), 0.0f) << "stops at exactly 0";
    EXPECT_TRUE(warning()) << "the message is still up";
    EXPECT_TRUE(gp->panels[2].activeSelf());
    EXPECT_EQ(gp->players[1].get<Rigidbody>()->drag, 10);
    EXPECT_TRUE(Audio::of(*engine).paused());
    for (int v : {0, 2, 3}) EXPECT_NE(gp->players[v].get<Rigidbody>()->drag, 10) << v;
}

TEST_F(Fuel, TheAudioPauseOutlivesARestartUntilTheLastLevelIsLeft) {
    level() = 0;
    run(0.1);
    ASSERT_TRUE(Audio::of(*engine).paused());
    gp->gameRestart();
    seconds(5.2);
    gp = engine->findComponent<gamePlay>();
    EXPECT_EQ(engine->scenes().activeScene(), "GamePlay");
    EXPECT_TRUE(Audio::of(*engine).paused()) << "across the restart";
    gp->NextLevel();  // level 0 -> 1
    seconds(5.2);
    EXPECT_TRUE(Audio::of(*engine).paused()) << "across an advance to the next level";
    MainMenu::levelNo = 4;
    gp = engine->findComponent<gamePlay>();
    gp->NextLevel();
    seconds(5.2);
    EXPECT_EQ(engine->scenes().activeScene(), "MainMenu");
    EXPECT_FALSE(Audio::of(*engine).paused()) << "cleared by the advance after the last level";
}

TEST_F(Fuel, MissingSceneContentIsReportedOnce) {
    gp->lowFuelMSG.reset();
    level() = 0.3f;  // above the bands every frame hides the message
    LogCapture log;
    seconds(1);
    EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    EXPECT_TRUE(
        log.contains("fuelGuage on /Canvas/UIButtons/Accelerate: missing content: "
                     "gamePlay.lowFuelMSG"))
        << log.dump();
}

}  // namespace
}  // namespace wf
