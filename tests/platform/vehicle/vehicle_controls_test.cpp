// The driving controls: what reaches the bus from the input axes and the on-screen controls
// while they are shown, and that hiding them lets go of everything.
#include "platform/vehicle/vehicle_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle.h"

namespace wf {
namespace {

// Puts a bus on flat ground and checks what its vehicle receives from pedals, arrows, an on-screen
// wheel and input axes. A ControlsRig holds one engine with the bus and a control group that
// starts hidden, so input reaches the bus only after show(true). A test then presses widgets or
// sets axes, steps the engine, and reads throttle, brake, steer, handbrake or gear back from the
// Vehicle. Later tests follow state that lasts over many frames: the chosen mode, the wheel's
// spring back, engine switching, the autopilot, and reversing from the pedals.
constexpr double kStep = 1.0 / 60.0;

// The pointers are borrowed: every object and component is created through `engine` and lives with
// it, so nothing here deletes them and none may be used after the rig is gone.
struct ControlsRig {
    Engine engine;
    SceneObject* bus = nullptr;
    Vehicle* car = nullptr;
    SceneObject* ui = nullptr;
    VehicleControls* controls = nullptr;
    Button *accelerate, *brake, *handbrake, *left, *right;
    SteeringWheel* wheel = nullptr;
    SceneObject *touchGroup, *wheelGroup;

    ControlsRig() {
        auto& ground = engine.createObject("Ground");
        // The ground box is 1 m thick, so its centre at -0.5 puts the driving surface at y = 0.
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {4000, 1, 4000};
        bus = &engine.createObject("Bus");
        bus->setPosition({0, 0.8f, 0});
        bus->add<Rigidbody>().mass = 12000;
        auto& box = bus->add<BoxCollider>();
        box.size = {2.5f, 2.8f, 12};
        // Centred at 1.6 and 2.8 high, the box starts 0.2 above the bus's origin, which leaves the
        // wheels room below the chassis.
        box.center = {0, 1.6f, 0};
        car = &bus->add<Vehicle>();

        ui = &engine.createObject("UIButtons");
        // The group is switched off before VehicleControls is added, so all its pointers are
        // wired, and a test can still set the preferred mode, before the controls are first shown.
        ui->setActive(false);
        // The parent decides what hides a button: the pedals sit directly under `ui` and serve
        // both modes, while the arrows go under `touchGroup` and vanish in wheel mode.
        auto held = [&](const char* name, SceneObject* parent) {
            return &engine.createObject(name, parent).add<Button>();
        };
        accelerate = held("Accelerate", ui);
        brake = held("Brake", ui);
        handbrake = held("Handbrake", ui);
        touchGroup = &engine.createObject("TouchSteer", ui);
        left = held("Left", touchGroup);
        right = held("Right", touchGroup);
        wheelGroup = &engine.createObject("WheelSteer", ui);
        wheel = &engine.createObject("Wheel", wheelGroup).add<SteeringWheel>();
        controls = &ui->add<VehicleControls>();
        controls->accelerate = accelerate;
        controls->brake = brake;
        controls->handbrake = handbrake;
        controls->left = left;
        controls->right = right;
        controls->wheel = wheel;
        controls->touchGroup = touchGroup;
        controls->wheelGroup = wheelGroup;
        run(1.0);  // settle on the springs
    }
    Input& input() { return Input::of(engine); }
    // Rounds to the nearest whole frame, since a quotient landing just under an integer would lose
    // one if truncated: 0.2 s is 12 frames.
    void run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kStep)); i < n; ++i) engine.frame(kStep);
    }
    void show(bool on) { ui->setActive(on); }
};

// Expected values: the pedals and the handbrake run from 0 to 1, steer from -1 (left) to 1
// (right).
struct Axes {
    float throttle, brake, steer, handbrake;
};

struct FeedCase {
    const char* name;
    Vehicle::ControlMode mode;
    std::function<void(ControlsRig&)> act;
    Axes want;
};

TEST(VehicleControlsComponent, WhileShownTheyFeedTheActiveVehicle) {
    using M = Vehicle::ControlMode;
    const FeedCase cases[] = {
        {"nothing held", M::TouchButtons, [](ControlsRig&) {}, {0, 0, 0, 0}},
        {"throttle axis",
         M::TouchButtons,
         [](ControlsRig& r) { r.input().setAxis("throttle", 0.6f); },
         {0.6f, 0, 0, 0}},
        {"accelerate pedal",
         M::TouchButtons,
         [](ControlsRig& r) { r.accelerate->pointerDown(); },
         {1, 0, 0, 0}},
        {"pedal beats a light throttle",
         M::TouchButtons,
         [](ControlsRig& r) {
             r.input().setAxis("throttle", 0.3f);
             r.accelerate->pointerDown();
         },
         {1, 0, 0, 0}},
        {"brake pedal",
         M::TouchButtons,
         [](ControlsRig& r) { r.brake->pointerDown(); },
         {0, 1, 0, 0}},
        {"brake axis",
         M::TouchButtons,
         [](ControlsRig& r) { r.input().setAxis("brake", 1); },
         {0, 1, 0, 0}},
        {"handbrake key",
         M::TouchButtons,
         [](ControlsRig& r) { r.input().setButton("handbrake", true); },
         {0, 0, 0, 1}},
        {"handbrake button",
         M::TouchButtons,
         [](ControlsRig& r) { r.handbrake->pointerDown(); },
         {0, 0, 0, 1}},
        {"left arrow",
         M::TouchButtons,
         [](ControlsRig& r) { r.left->pointerDown(); },
         {0, 0, -1, 0}},
        {"right arrow",
         M::TouchButtons,
         [](ControlsRig& r) { r.right->pointerDown(); },
         {0, 0, 1, 0}},
        {"both arrows cancel",
         M::TouchButtons,
         [](ControlsRig& r) {
             // Left counts -1 and right +1, so the sum is 0.
             r.left->pointerDown();
             r.right->pointerDown();
         },
         {0, 0, 0, 0}},
        {"steer axis and arrow add up, clamped",
         M::TouchButtons,
         [](ControlsRig& r) {
             // 0.5 from the axis and 1 from the arrow make 1.5, which must arrive as 1.
             r.input().setAxis("steer", 0.5f);
             r.right->pointerDown();
         },
         {0, 0, 1, 0}},
        {"held left key",
         M::TouchButtons,
         [](ControlsRig& r) { r.input().setKey("left", true); },
         {0, 0, -1, 0}},
        {"wheel turned half right",
         M::SteeringWheel,
         [](ControlsRig& r) {
             // The wheel must stay held: let go, it turns back at 2.5 per second, and a single
             // frame would already bring 0.5 down to about 0.46.
             r.wheel->pointerDown();
             r.wheel->slide(0.5f);
         },
         {0, 0, 0.5f, 0}},
        {"arrows do nothing in wheel mode",
         M::SteeringWheel,
         [](ControlsRig& r) { r.left->pointerDown(); },
         {0, 0, 0, 0}},
        {"keyboard steers in wheel mode too",
         M::SteeringWheel,
         [](ControlsRig& r) { r.input().setAxis("steer", -0.25f); },
         {0, 0, -0.25f, 0}},
        {"pedals work in wheel mode",
         M::SteeringWheel,
         [](ControlsRig& r) { r.accelerate->pointerDown(); },
         {1, 0, 0, 0}},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row, so that no button or axis held by one row leaks into the next.
        ControlsRig rig;
        VehicleControls::setPreferredMode(rig.engine, c.mode);
        rig.show(true);
        c.act(rig);
        rig.engine.frame(kStep);
        EXPECT_FLOAT_EQ(rig.car->throttle(), c.want.throttle);
        // One frame of braking is far too short to shift into reverse, so the brake pedal still
        // arrives as brake.
        EXPECT_FLOAT_EQ(rig.car->brake(), c.want.brake);
        EXPECT_FLOAT_EQ(rig.car->steer(), c.want.steer);
        EXPECT_FLOAT_EQ(rig.car->handbrake(), c.want.handbrake);
    }
}

TEST(VehicleControlsComponent, HiddenTheyReleaseEverythingAndFeedNothing) {
    ControlsRig rig;
    rig.show(true);
    rig.accelerate->pointerDown();
    rig.right->pointerDown();
    rig.input().setAxis("throttle", 1);
    rig.run(3);
    EXPECT_FLOAT_EQ(rig.car->throttle(), 1);
    EXPECT_FLOAT_EQ(rig.car->steer(), 1);
    float moving = rig.car->speedKmh();
    EXPECT_GT(moving, 5);

    // The checks below come before any further frame, so the release has to happen within the
    // hiding itself.
    rig.show(false);
    EXPECT_FLOAT_EQ(rig.car->throttle(), 0);
    EXPECT_FLOAT_EQ(rig.car->steer(), 0);
    EXPECT_FALSE(rig.accelerate->pressed());
    EXPECT_FALSE(rig.right->pressed());
    rig.run(2);  // the keyboard's throttle is still held, but nobody passes it on
    EXPECT_FLOAT_EQ(rig.car->throttle(), 0);
    EXPECT_LT(rig.car->speedKmh(), moving);  // coasting down

    // The axis is cleared first, because on its own it would give full throttle and hide whether
    // the pedal had stayed released.
    rig.input().setAxis("throttle", 0);
    rig.show(true);  // back again: the released pedal stays released
    rig.engine.frame(kStep);
    EXPECT_FLOAT_EQ(rig.car->throttle(), 0);
}

TEST(VehicleControlsComponent, BeforeTheyAreShownTheBusStandsStill) {
    ControlsRig rig;
    rig.input().setAxis("throttle", 1);
    rig.run(2);
    EXPECT_LT(rig.car->speedKmh(), 0.5f);
    EXPECT_NEAR(rig.bus->position().z, 0, 0.05);
}

TEST(VehicleControlsComponent, HoldingTheDrivePedalMovesTheBusForward) {
    ControlsRig rig;
    rig.show(true);
    rig.accelerate->pointerDown();
    rig.run(5);
    rig.accelerate->pointerUp();
    rig.brake->pointerDown();
    float z = rig.bus->position().z;
    EXPECT_GT(z, 10);
    EXPECT_NEAR(rig.bus->position().x, 0, 0.3);
    // The brake brings it to rest (held on after that, it would start backing up: see below).
    int frames = 0;
    // Stops at the first frame below 0.5 km/h, before the brake has been held at rest long enough
    // to shift into reverse. If the 240 frames (4 s) run out instead, the speed check below fails.
    while (rig.car->speedKmh() >= 0.5f && frames < 4 * 60) {
        rig.engine.frame(kStep);
        ++frames;
    }
    EXPECT_LT(rig.car->speedKmh(), 0.5f);
    EXPECT_EQ(rig.car->gear, 1);
    rig.brake->pointerUp();
}

TEST(VehicleControlsComponent, TheModeShowsItsOwnControls) {
    ControlsRig rig;
    rig.show(true);
    rig.engine.frame(kStep);
    EXPECT_TRUE(rig.touchGroup->activeInHierarchy());  // the vehicle's own mode: touch buttons
    EXPECT_FALSE(rig.wheelGroup->activeInHierarchy());

    // No frame runs between the switch and the checks, so the call itself must change the
    // vehicle's mode and swap the two groups.
    rig.controls->useSteeringWheel();
    EXPECT_EQ(rig.car->mode(), Vehicle::ControlMode::SteeringWheel);
    EXPECT_FALSE(rig.touchGroup->activeInHierarchy());
    EXPECT_TRUE(rig.wheelGroup->activeInHierarchy());
    ASSERT_TRUE(VehicleControls::preferredMode(rig.engine).has_value());

    rig.controls->useTouchButtons();
    EXPECT_EQ(rig.car->mode(), Vehicle::ControlMode::TouchButtons);
    EXPECT_TRUE(rig.touchGroup->activeInHierarchy());
    EXPECT_FALSE(rig.wheelGroup->activeInHierarchy());
}

TEST(VehicleControlsComponent, ASceneSetVehicleModeIsFollowedWhenNoneIsChosen) {
    ControlsRig rig;
    // Writing the vehicle's own field leaves the preferred mode unset; 1 selects the steering
    // wheel.
    rig.car->controlMode = 1;
    rig.show(true);
    rig.engine.frame(kStep);
    EXPECT_FALSE(rig.touchGroup->activeInHierarchy());
    EXPECT_TRUE(rig.wheelGroup->activeInHierarchy());
}

TEST(VehicleControlsComponent, TheWheelTurnsBackWhenLetGo) {
    ControlsRig rig;
    VehicleControls::setPreferredMode(rig.engine, Vehicle::ControlMode::SteeringWheel);
    rig.show(true);
    rig.wheel->pointerDown();
    rig.wheel->slide(-1);
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.wheel->turn(), -1);  // held: it stays where the hand put it
    rig.wheel->pointerUp();
    rig.run(0.2);
    // Twelve frames at 2.5 per second give back 0.5 of the full turn. The tolerance is a little
    // more than one frame's share, 0.042.
    EXPECT_NEAR(rig.wheel->turn(), -0.5f, 0.05f);  // 2.5 per second back
    rig.run(0.4);
    // Only 0.2 s more was needed, so the rest of the time shows that the wheel stops at the centre
    // and does not swing past it.
    EXPECT_FLOAT_EQ(rig.wheel->turn(), 0);
    EXPECT_FLOAT_EQ(rig.car->steer(), 0);
}

TEST(VehicleControlsComponent, TheEngineButtonSwitchesTheEngine) {
    ControlsRig rig;
    rig.show(true);
    ASSERT_TRUE(rig.car->engineOn);
    rig.input().setButton("engine", true);
    rig.engine.frame(kStep);
    EXPECT_FALSE(rig.car->engineOn);
    rig.run(0.5);  // still held: one press, one switch
    EXPECT_FALSE(rig.car->engineOn);
    // The button must be seen up for a frame before another press counts as new.
    rig.input().setButton("engine", false);
    rig.engine.frame(kStep);
    rig.input().setButton("engine", true);
    rig.engine.frame(kStep);
    EXPECT_TRUE(rig.car->engineOn);
}

TEST(VehicleControlsComponent, TheAutopilotDrivesAloneUntilLetGo) {
    ControlsRig rig;
    auto& road = rig.engine.createObject("Road");
    // The points are x, y, z triples: a straight 200 m along +z, starting where the bus stands.
    road.add<DrivePath>().points = {0, 0, 0, 0, 0, 200};
    rig.show(true);
    rig.input().setAxis("brake", 1);  // a player's brake would hold the bus
    Autopilot::of(rig.engine).engage();
    rig.run(4);
    EXPECT_GT(rig.car->speedKmh(), 5);
    EXPECT_FLOAT_EQ(rig.car->brake(), 0);
    Autopilot::of(rig.engine).disengage();
    rig.engine.frame(kStep);
    EXPECT_FLOAT_EQ(rig.car->brake(), 1);  // the player's again
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// Reverse from the pedals: brake held at a standstill backs the bus up, the throttle drives on.
TEST(VehicleControlsComponent, HoldingTheBrakeAtAStandstillReversesAndTheThrottleDrivesOn) {
    ControlsRig rig;
    rig.show(true);
    rig.brake->pointerDown();
    // The two runs end 0.1 s before and 0.1 s after the shift time, so they bracket it even if the
    // constant is changed.
    rig.run(VehicleControls::kShiftHoldSeconds - 0.1);
    EXPECT_EQ(rig.car->gear, 1);  // a short stop on the brake is only a stop
    rig.run(0.2);
    EXPECT_EQ(rig.car->gear, -1);
    float z0 = rig.bus->position().z;
    rig.run(3);
    EXPECT_LT(rig.bus->position().z, z0 - 1);  // backwards
    EXPECT_LT(rig.car->forwardSpeedKmh(), -2);
    rig.brake->pointerUp();
    rig.accelerate->pointerDown();  // first it brakes the backward roll ...
    rig.engine.frame(kStep);
    // While the bus rolls backwards in a gear the pedals chose, the accelerator arrives as brake
    // and the throttle stays at 0.
    EXPECT_FLOAT_EQ(rig.car->brake(), 1);
    EXPECT_FLOAT_EQ(rig.car->throttle(), 0);
    rig.run(3);
    EXPECT_EQ(rig.car->gear, 1);  // ... then drives forwards again
    EXPECT_GT(rig.car->forwardSpeedKmh(), 2);
}

TEST(VehicleControlsComponent, BrakingWhileMovingNeverReverses) {
    ControlsRig rig;
    rig.show(true);
    rig.accelerate->pointerDown();
    rig.run(4);
    rig.accelerate->pointerUp();
    rig.brake->pointerDown();
    // The bus is still rolling after half a second on the brake, so the gear has to stay forward.
    rig.run(0.5);
    EXPECT_EQ(rig.car->gear, 1);
    EXPECT_GT(rig.car->forwardSpeedKmh(), 1);
}

TEST(VehicleControlsComponent, AGearChosenOutrightKeepsThePedalsAsTheyAre) {
    ControlsRig rig;
    rig.show(true);
    // Set on the vehicle itself, not by holding the brake, so the pedals do not swap: the
    // accelerator drives backwards at full throttle, and three seconds on the brake leave the gear
    // at -1.
    rig.car->reverseGear();  // as the dashboard's gear control does
    rig.accelerate->pointerDown();
    rig.run(2);
    EXPECT_FLOAT_EQ(rig.car->throttle(), 1);
    EXPECT_LT(rig.car->forwardSpeedKmh(), -2);
    rig.accelerate->pointerUp();
    rig.brake->pointerDown();
    rig.run(3);
    EXPECT_FLOAT_EQ(rig.car->brake(), 1);
    EXPECT_EQ(rig.car->gear, -1);
}

}  // namespace
}  // namespace wf
