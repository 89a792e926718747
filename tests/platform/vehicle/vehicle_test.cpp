// The bus on flat ground: acceleration, top speed, braking, a 20 m corner, reverse, engine off,
// the control modes, flip recovery, and trigger volumes that the wheels must not notice.
#include "platform/vehicle/vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace wf {
namespace {

// Measures how the bus moves when throttle, brake, steering and gear are set directly on the
// Vehicle, without any on-screen controls. BusRig builds the ground and a 12 t bus and lets it
// settle; a test then sets a control, steps the engine for a time or until a condition holds, and
// compares speed, distance or angle with a range. A control keeps its value until it is set again,
// so a test must release the throttle itself before it measures braking or coasting. The
// control-mode table and the active-vehicle test need just a Vehicle in an empty engine and run no
// frames.
constexpr double kStep = 1.0 / 60.0;

// Counts how often the object it sits on enters a trigger. It describes no fields; the test reads
// `enters` through the reference it got from add.
struct Counter : Behaviour {
    static constexpr const char* kTypeName = "VehicleTestCounter";
    int enters = 0;
    static void describe(Describe<Counter>&) {}
    void onTriggerEnter(Collider&) override { ++enters; }
};

// As the engine owns the bus and its components, the pointers hold only as long as the rig does.
struct BusRig {
    Engine engine;
    SceneObject* bus = nullptr;
    Vehicle* car = nullptr;
    Rigidbody* body = nullptr;

    BusRig() {
        auto& ground = engine.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {4000, 1, 4000};
        bus = &engine.createObject("Bus");
        bus->setTag("Player");
        bus->setPosition({0, 0.8f, 0});
        body = &bus->add<Rigidbody>();
        body->mass = 12000;
        auto& box = bus->add<BoxCollider>();
        box.size = {2.5f, 2.8f, 11.5f};
        // The underside lies 1.95 - 1.4 = 0.55 above the bus's origin, clear of the ground, so
        // that the wheels and not the box carry the bus.
        box.center = {0, 1.95f, 0.1f};
        car = &bus->add<Vehicle>();
        run(1.0);  // settle on the springs
    }
    void run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kStep)); i < n; ++i) engine.frame(kStep);
    }
    // Frames until `done` holds (or the limit); the time it took, in seconds.
    template <class F>
    double runUntil(F done, double limit) {
        // The condition is tested before the first frame, so one that already holds takes 0 s.
        // Reaching the limit gives no error: the caller has to notice it from the returned time or
        // from the state of the bus.
        int frames = 0;
        while (!done() && frames * kStep < limit) {
            engine.frame(kStep);
            ++frames;
        }
        return frames * kStep;
    }
    Vec3 pos() const { return bus->position(); }
};

TEST(VehicleBus, AcceleratesFromRestTo50InAPlausibleTime) {
    BusRig rig;
    rig.car->setThrottle(1);
    // A bus that never reaches 50 returns about 60 s here and fails the upper bound below.
    double t = rig.runUntil([&] { return rig.car->forwardSpeedKmh() >= 50; }, 60);
    std::printf("[ figure ] 0 to 50 km/h: %.2f s\n", t);
    EXPECT_GE(t, 8.0);  // a loaded city bus, not a car
    EXPECT_LE(t, 18.0);
    EXPECT_EQ(rig.car->wheelsOnGround(), 4);
    EXPECT_NEAR(rig.pos().x, 0, 0.2);  // straight ahead, along +z
    // Even the quickest run allowed, a steady pull to 13.9 m/s in 8 s, covers about 55 m.
    EXPECT_GT(rig.pos().z, 50);
}

TEST(VehicleBus, TopSpeedIsAbout90) {
    BusRig rig;
    rig.car->setThrottle(1);
    // Long enough for the speed to level off, yet still on the ground: 70 s at 92 km/h is about
    // 1790 m, and the ground ends 2000 m from the start. A longer run would need a larger ground.
    rig.run(70);
    std::printf("[ figure ] top speed: %.1f km/h\n", rig.car->speedKmh());
    EXPECT_GE(rig.car->speedKmh(), 85);
    EXPECT_LE(rig.car->speedKmh(), 92);
}

// From 50 km/h on flat ground: how far and how hard each way of slowing down takes the bus.
// A bus brakes like a bus: firm but not like a wall, and no pedal combination beats 0.8 g.
TEST(VehicleBus, SlowingDownFrom50LikeARealBus) {
    struct Case {
        const char* name;
        float brake, handbrake;
        float minMetres, maxMetres;  // to rest (0 = not checked)
        float minG, maxG;            // mean deceleration over the first two seconds
    };
    // The 12.2 m floor for both brakes follows from the 0.8 g ceiling: 50 km/h is 13.9 m/s, and
    // 13.9 squared over 2 x 0.8 x 9.81 is about 12.3 m.
    const Case cases[] = {
        {"full brake", 1, 0, 15, 30, 0.4f, 0.8f},
        {"full brake and handbrake", 1, 1, 12.2f, 30, 0.4f, 0.8f},
        {"service brake", 0.5f, 0, 0, 0, 0.25f, 0.5f},
        {"coasting in gear", 0, 0, 0, 0, 0.02f, 0.08f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusRig rig;
        rig.car->setThrottle(1);
        rig.runUntil([&] { return rig.car->forwardSpeedKmh() >= 50; }, 60);
        rig.car->setThrottle(0);
        rig.car->setBrake(c.brake);
        rig.car->setHandbrake(c.handbrake);
        // The starting point is taken before the two measured seconds, so the stopping distance
        // further down includes them. Comparing z alone is enough because the bus runs straight
        // along +z.
        const float v0 = rig.car->forwardSpeedKmh() / 3.6f, z0 = rig.pos().z;
        rig.run(2);
        // Speed lost in m/s, over two seconds, in units of g: from 50 down to 15 km/h is 9.7 m/s,
        // or about 0.5 g.
        float g = (v0 - rig.car->forwardSpeedKmh() / 3.6f) / 2 / 9.81f;
        std::printf("[ figure ] %s from 50 km/h: %.2f g\n", c.name, g);
        EXPECT_GE(g, c.minG);
        EXPECT_LE(g, c.maxG);
        if (c.maxMetres > 0) {
            rig.runUntil([&] { return rig.car->speedKmh() < 0.5f; }, 20);
            float dist = rig.pos().z - z0;
            std::printf("[ figure ] %s: 50 km/h to rest in %.1f m\n", c.name, dist);
            EXPECT_GE(dist, c.minMetres);
            EXPECT_LE(dist, c.maxMetres);
            rig.run(2);
            EXPECT_LT(rig.car->speedKmh(), 0.5f);  // held by the brake, not rolling back
        }
    }
}

TEST(VehicleBus, SteeringNarrowsAtSpeed) {
    BusRig rig;
    EXPECT_FLOAT_EQ(rig.car->steerLimit(), rig.car->maxSteerAngle);  // at rest: full lock
    rig.car->setThrottle(1);
    rig.runUntil([&] { return rig.car->forwardSpeedKmh() >= 25; }, 60);
    EXPECT_FLOAT_EQ(rig.car->steerLimit(), rig.car->maxSteerAngle);  // town speeds: full lock
    rig.runUntil([&] { return rig.car->forwardSpeedKmh() >= 70; }, 60);
    EXPECT_LT(rig.car->steerLimit(), 0.7f * rig.car->maxSteerAngle);
    rig.car->setSteer(1);
    rig.run(1);
    // Full steer asks for full lock, but at this speed the narrower limit has to cap the wheels'
    // angle.
    EXPECT_LE(rig.car->steerAngle(), rig.car->steerLimit() + 0.01f);
}

TEST(VehicleBus, TheBodyLeansOutOfABend) {
    BusRig rig;
    auto& body = rig.engine.createObject("Body", rig.bus);
    // The lean is applied to this separate child, so its rotation can be checked apart from the
    // bus's own.
    rig.car->leanBody = &body;
    rig.car->setThrottle(1);
    rig.runUntil([&] { return rig.car->forwardSpeedKmh() >= 30; }, 60);
    // Some throttle stays on to keep up speed, since the lean comes from the sideways pull in the
    // bend.
    rig.car->setThrottle(0.3f);
    rig.car->setSteer(0.5f);  // a right-hand bend
    rig.run(2);
    // Turning right, the body rolls to the left (outwards), by a few degrees at most.
    EXPECT_GT(rig.car->leanAngle(), 0.5f);
    // The lean grows with sideways g, so staying under the per-g figure means the bend pulls less
    // than 1 g.
    EXPECT_LT(rig.car->leanAngle(), rig.car->leanDegreesPerG + 0.01f);
    // With the bus facing +z its left is -x, so an outward lean in a right-hand bend tips the up
    // axis towards -x; 0.005 is about 0.3 degrees.
    Vec3 up = body.rotation() * Vec3{0, 1, 0};
    EXPECT_LT(up.x, -0.005f);
}

TEST(VehicleBus, BrakeLightsAndTheSteeringWheelFollowTheControls) {
    BusRig rig;
    auto& left = rig.engine.createObject("BrakeLightL", rig.bus);
    auto& right = rig.engine.createObject("BrakeLightR", rig.bus);
    auto& wheel = rig.engine.createObject("SteeringWheel", rig.bus);
    wheel.setLocalRotation(Quat::euler({-55, 0, 0}));  // a tilted column: the turn adds to it
    rig.car->brakeLights.push_back(&left);
    rig.car->brakeLights.push_back(&right);
    rig.car->steeringWheel = &wheel;
    // The lights are switched as the vehicle updates, so frames must pass before they can be
    // checked.
    rig.run(0.1);
    EXPECT_FALSE(left.activeSelf());
    EXPECT_FALSE(right.activeSelf());
    rig.car->setBrake(1);
    rig.run(0.1);
    EXPECT_TRUE(left.activeSelf());
    EXPECT_TRUE(right.activeSelf());
    rig.car->setBrake(0);
    rig.run(0.1);
    EXPECT_FALSE(left.activeSelf());
    // Full right lock turns the wheel by wheelTurnDegrees about its own axis, tilt kept.
    rig.car->setSteer(1);
    // The road wheels take time to reach full lock, and the steering wheel follows their angle,
    // not the raw input.
    rig.run(2);
    ASSERT_NEAR(rig.car->steerAngle(), rig.car->maxSteerAngle, 0.5f);
    Vec3 e = wheel.localRotation().toEuler();
    EXPECT_NEAR(e.x, -55, 0.5f);
    // fmod keeps the sign of its first argument, so 720 is added to make both angles positive
    // before they are compared: -450 becomes 270.
    float turn = std::fmod(-rig.car->wheelTurnDegrees + 720, 360.0f);  // -450 degrees, as an angle
    EXPECT_NEAR(std::fmod(e.z + 720, 360.0f), turn, 1.0f);
    rig.car->setSteer(0);
    rig.run(2);
    EXPECT_NEAR(wheel.localRotation().toEuler().z, 0, 0.5f);
}

// With wheel models too: placing them must not make the bus believe it never stood anywhere.
TEST(VehicleBus, ABusThatFallsOutOfTheWorldIsSetBackOnTheRoad) {
    for (bool models : {false, true}) {
        SCOPED_TRACE(models ? "with wheel models" : "without wheel models");
        BusRig rig;
        if (models)
            for (int i = 0; i < 4; ++i)
                rig.car->wheels.push_back(&rig.engine.createObject("Wheel" + std::to_string(i)));
        rig.car->setThrottle(1);
        rig.run(3);
        EXPECT_EQ(rig.car->wheelsOnGround(), 4);
        rig.car->setThrottle(0);
        Vec3 onRoad = rig.pos();
        rig.bus->setPosition({500, -40, 500});  // below the world's floor
        // Six frames are enough for the fall to be noticed and the bus set back.
        rig.run(0.1);
        Vec3 back = rig.pos();
        EXPECT_GT(back.y, -1.0f);
        // The bus need not return to the exact spot, only near where it last drove; a reset to
        // somewhere else in the world would fail.
        EXPECT_LT(std::hypot(back.x - onRoad.x, back.z - onRoad.z), 20.0f);
        rig.run(2);
        EXPECT_EQ(rig.car->wheelsOnGround(), 4);
    }
}

TEST(VehicleBus, HighDragBringsTheBusToRest) {
    BusRig rig;
    rig.car->setThrottle(1);
    rig.runUntil([&] { return rig.car->forwardSpeedKmh() >= 50; }, 60);
    rig.car->setThrottle(0);
    // The drag is set on the rigidbody and the brake stays off, so the vehicle's own wheel forces
    // must not keep the bus rolling against it.
    rig.body->drag = 10;
    rig.run(3);
    EXPECT_LT(rig.car->speedKmh(), 1.0f);
}

// A road: 40 m along +z, a quarter circle of radius 20 turning right, 40 m along +x.
struct Road {
    static constexpr float kR = 20, kIn = 40, kOut = 40;
    static float length() { return kIn + kR * std::numbers::pi_v<float> / 2 + kOut; }
    // Turns a distance along the road into a point. The bend's centre is (20, 0, 0): 15.7 m into
    // the arc is 45 degrees, which gives x = 5.9 and z = 14.1. Distances past either end carry on
    // along the straights.
    static Vec3 at(float s) {
        float arc = kR * std::numbers::pi_v<float> / 2;
        if (s <= kIn) return {0, 0, s - kIn};
        if (s <= kIn + arc) {
            float a = (s - kIn) / kR;
            return {kR - kR * std::cos(a), 0, kR * std::sin(a)};
        }
        return {kR + (s - kIn - arc), 0, kR};
    }
    // Tries a point every 5 cm along the whole road and returns the distance along it of the
    // closest one. `offset` receives the gap on the ground plane, without a sign for left or
    // right; height is ignored.
    static float nearest(Vec3 p, float& offset) {
        float best = 0, bestD = 1e9f;
        for (float s = 0; s <= length(); s += 0.05f) {
            Vec3 q = at(s);
            float d = std::hypot(p.x - q.x, p.z - q.z);
            if (d < bestD) {
                bestD = d;
                best = s;
            }
        }
        offset = bestD;
        return best;
    }
};

TEST(VehicleBus, SteersA90DegreeCornerOf20MetreRadius) {
    BusRig rig;
    // This is the road's first point, 40 m before the bend. The bus was moved after settling, so
    // it gets another half second on its springs.
    rig.bus->setPosition({0, 0.8f, -40});
    rig.run(0.5);
    const float wheelbase = rig.car->frontAxle - rig.car->rearAxle;
    const float kLook = 5;  // metres ahead the driver aims
    float worst = 0;
    bool turned = false;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        Vec3 p = rig.pos();
        float off = 0;
        float s = Road::nearest(p, off);
        // The approach is left out of the worst offset, which counts from 5 m before the bend.
        if (s > Road::kIn - 5 && s < Road::length() - 10) worst = std::max(worst, off);
        // Fifteen metres before the end is 25 m past the bend, room enough for the bus to
        // straighten up.
        if (s > Road::length() - 15) {
            turned = true;
            break;
        }
        // A plain pure-pursuit driver holding 25 km/h.
        Vec3 goal = Road::at(std::min(Road::length(), s + kLook));
        Vec3 f = rig.bus->forward();
        Vec3 to = goal - p;
        // Cross and dot product of the heading and the way to the goal; atan2 needs neither scaled
        // to length 1. Facing +z with the goal 3 m right and 4 m ahead gives 3 and 4, an angle of
        // about 37 degrees to the right.
        float sinA = to.x * f.z - to.z * f.x;  // to the right of the heading is +x when facing +z
        float cosA = to.x * f.x + to.z * f.z;
        float alpha = std::atan2(sinA, cosA);
        // The wheel angle whose circle leads through the goal, in degrees. With a 6 m wheelbase
        // and sin(alpha) = 0.1 it is atan(0.24), about 13.5 degrees.
        float delta =
            std::atan(2 * wheelbase * std::sin(alpha) / kLook) * 180 / std::numbers::pi_v<float>;
        // Steer is a share of full lock, not an angle, hence the division.
        rig.car->setSteer(delta / rig.car->maxSteerAngle);
        float v = rig.car->forwardSpeedKmh();
        // Between 25 and 28 km/h neither pedal is used, so throttle and brake never work against
        // each other.
        rig.car->setThrottle(v < 25 ? 0.6f : 0);
        rig.car->setBrake(v > 28 ? 0.3f : 0);
        rig.engine.frame(kStep);
    }
    std::printf("[ figure ] 20 m corner at 25 km/h: worst offset %.2f m\n", worst);
    ASSERT_TRUE(turned);
    EXPECT_LT(worst, 0.8f);  // a 2.5 m bus stays inside a 3.5 m lane, near enough
    Vec3 f = rig.bus->forward();
    // Within about 14 degrees of +x.
    EXPECT_GT(f.x, 0.97f);  // now heading along +x
    EXPECT_NEAR(rig.pos().z, Road::kR, 1.0f);
}

TEST(VehicleBus, ReversesInReverseGear) {
    BusRig rig;
    rig.car->reverseGear();
    rig.car->setThrottle(1);
    rig.run(8);
    EXPECT_LT(rig.car->forwardSpeedKmh(), -10);
    EXPECT_GE(rig.car->forwardSpeedKmh(), -21);  // reverse is slow
    EXPECT_LT(rig.pos().z, -5);
    rig.car->driveGear();
    rig.car->setThrottle(0);
    rig.car->setBrake(1);
    rig.run(3);
    EXPECT_LT(rig.car->speedKmh(), 0.5f);
}

TEST(VehicleBus, DoesNothingWithTheEngineOff) {
    BusRig rig;
    rig.car->stopEngine();
    Vec3 start = rig.pos();
    rig.car->setThrottle(1);
    rig.run(5);
    EXPECT_LT(rig.car->speedKmh(), 0.2f);
    EXPECT_LT((rig.pos() - start).length(), 0.1f);
    EXPECT_LT(rig.car->engineRpm(), 1.0f);
    // The throttle is still at 1 from before, so starting the engine is all it takes to move off.
    rig.car->startEngine();
    rig.run(3);
    EXPECT_GT(rig.car->speedKmh(), 5);
    EXPECT_GT(rig.car->engineRpm(), rig.car->idleRpm);
}

TEST(VehicleBus, EngineOffWhileMovingCoastsAndBrakesStillWork) {
    BusRig rig;
    rig.car->setThrottle(1);
    rig.runUntil([&] { return rig.car->forwardSpeedKmh() >= 40; }, 60);
    // The throttle stays down, so the loss of speed shows that stopping the engine cuts the drive.
    rig.car->stopEngine();
    float v0 = rig.car->speedKmh();
    rig.run(1);
    EXPECT_LT(rig.car->speedKmh(), v0);  // no more drive: it only slows
    rig.car->setBrake(1);
    rig.run(4);
    EXPECT_LT(rig.car->speedKmh(), 0.5f);
}

struct ModeCase {
    const char* name;
    Vehicle::ControlMode mode;
    void (*input)(Vehicle&);
    float steer;
};

TEST(VehicleControls, BothModesFeedTheSameAxes) {
    // Wheel angles are divided by the full turn of 450 degrees and clamped: 225 gives 0.5, and
    // -900 would give -2 but stops at -1.
    const ModeCase cases[] = {
        {"touch right", Vehicle::ControlMode::TouchButtons,
         [](Vehicle& v) { v.press(Vehicle::Button::Right, true); }, 1},
        {"touch left and right", Vehicle::ControlMode::TouchButtons,
         [](Vehicle& v) {
             v.press(Vehicle::Button::Left, true);
             v.press(Vehicle::Button::Right, true);
         },
         0},
        {"touch left released", Vehicle::ControlMode::TouchButtons,
         [](Vehicle& v) {
             v.press(Vehicle::Button::Left, true);
             v.press(Vehicle::Button::Left, false);
         },
         0},
        {"wheel half right", Vehicle::ControlMode::SteeringWheel,
         [](Vehicle& v) { v.setWheelAngle(225); }, 0.5f},
        {"wheel past the lock", Vehicle::ControlMode::SteeringWheel,
         [](Vehicle& v) { v.setWheelAngle(-900); }, -1},
        {"buttons ignored in wheel mode", Vehicle::ControlMode::SteeringWheel,
         [](Vehicle& v) { v.press(Vehicle::Button::Right, true); }, 0},
        {"wheel ignored in button mode", Vehicle::ControlMode::TouchButtons,
         [](Vehicle& v) { v.setWheelAngle(300); }, 0},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No frame is run: each input must show in the axes at once.
        Engine e;
        Vehicle& v = e.createObject("Bus").add<Vehicle>();
        v.setControlMode(c.mode);
        c.input(v);
        EXPECT_FLOAT_EQ(v.steer(), c.steer);
    }
    Engine e;
    Vehicle& v = e.createObject("Bus").add<Vehicle>();
    v.press(Vehicle::Button::Accelerate, true);
    v.press(Vehicle::Button::Brake, true);
    v.press(Vehicle::Button::Handbrake, true);
    EXPECT_EQ(v.throttle(), 1);
    EXPECT_EQ(v.brake(), 1);
    EXPECT_EQ(v.handbrake(), 1);
    v.press(Vehicle::Button::Right, true);
    v.setControlMode(Vehicle::ControlMode::SteeringWheel);
    EXPECT_EQ(v.steer(), 0);  // changing mode lets go of the old control
}

TEST(VehicleControls, TouchAndWheelSteerTheBusAlike) {
    float angle[2] = {0, 0};
    for (int m = 0; m < 2; ++m) {
        BusRig rig;
        if (m == 0) {
            rig.car->press(Vehicle::Button::Right, true);
        } else {
            rig.car->setControlMode(Vehicle::ControlMode::SteeringWheel);
            // Turning the wheel by its full travel asks for the same steer of 1 as the held
            // button.
            rig.car->setWheelAngle(rig.car->wheelTurnDegrees);
        }
        rig.run(1);
        angle[m] = rig.car->steerAngle();
    }
    EXPECT_FLOAT_EQ(angle[0], angle[1]);
    // Keeps the comparison above from passing with two wheels that never turned.
    EXPECT_GT(angle[0], 30);
}

TEST(VehicleBus, PutsItselfBackOnItsWheelsWhenFlipped) {
    BusRig rig;
    rig.bus->setPosition({0, 3, 0});
    rig.bus->setRotation(Quat::euler({0, 30, 180}));
    // One second on, the bus must still lie on its roof and report it; it rights itself within the
    // four seconds that follow.
    rig.run(1);
    EXPECT_TRUE(rig.car->flipped());
    rig.run(4);
    EXPECT_FALSE(rig.car->flipped());
    // The bus's up axis lies within about 18 degrees of vertical.
    EXPECT_GT((rig.bus->rotation() * Vec3{0, 1, 0}).y, 0.95f);
    EXPECT_EQ(rig.car->wheelsOnGround(), 4);
}

TEST(VehicleBus, TriggerVolumesMeetTheChassisButNotTheWheels) {
    BusRig rig;
    auto& counter = rig.bus->add<Counter>();
    auto& gate = rig.engine.createObject("Gate");
    gate.setTag("gate");
    gate.setPosition({0, 1, 30});
    auto& v = gate.add<BoxCollider>();
    v.isTrigger = true;
    // Centred at y = 1 and 6 high, the gate reaches from -2 to 4, through the road surface, so the
    // wheels pass through it as well as the chassis.
    v.size = {8, 6, 4};
    rig.car->setThrottle(1);
    int minWheels = 4;
    for (int i = 0; i < 60 * 15 && rig.pos().z < 45; ++i) {
        rig.engine.frame(kStep);
        // Keeps the lowest count of any frame, so a wheel that loses the road for a single frame
        // inside the gate still shows.
        minWheels = std::min(minWheels, rig.car->wheelsOnGround());
    }
    EXPECT_EQ(counter.enters, 1);
    EXPECT_EQ(minWheels, 4);
    EXPECT_GT(rig.pos().z, 40);
}

TEST(VehicleBus, TheActiveVehicleIsTheLastOneEnabled) {
    Engine e;
    auto& a = e.createObject("A").add<Vehicle>();
    auto& b = e.createObject("B").add<Vehicle>();
    EXPECT_EQ(Vehicle::active(e), &b);
    // Switching off the newest vehicle hands the role back to the earlier one, which must
    // therefore still be remembered; with none enabled the answer is null.
    b.object().setActive(false);
    EXPECT_EQ(Vehicle::active(e), &a);
    a.object().setActive(false);
    EXPECT_EQ(Vehicle::active(e), nullptr);
}

}  // namespace
}  // namespace wf
