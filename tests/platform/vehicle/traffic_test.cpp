// Traffic's rules on small roads built in code: footprints, the light cycle, cars queueing at a
// red light and behind a standing bus, the autopilot waiting behind a car, bends taken at their
// own speed, and crossing loops (straight on, or turning across and into each other's lanes)
// sharing a junction without a touch or a standstill.
#include "platform/vehicle/traffic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle.h"

namespace wf {
namespace {

constexpr double kStep = 1.0 / 60.0;

TEST(TrafficFootprint, OverlapsOnlyWhereTheRectanglesMeet) {
    const Vec3 north{0, 0, 1};
    const float d = std::sqrt(0.5f);
    const Vec3 diagonal{d, 0, d};
    struct Case {
        const char* name;
        Footprint b;
        bool overlap;
    } cases[] = {
        {"same place", {{0, 0, 0}, north, 2, 1}, true},
        {"nose to tail, touching", {{0, 0, 3.9f}, north, 2, 1}, true},
        {"nose to tail, 10 cm apart", {{0, 0, 4.1f}, north, 2, 1}, false},
        {"side by side in the next lane", {{4, 0, 0}, north, 2, 1}, false},
        {"across the front, turned", {{0, 0, 2.9f}, {1, 0, 0}, 2, 1}, true},
        {"corner to corner, apart", {{2.6f, 0, 3.6f}, diagonal, 2, 1}, false},
        {"corner into the side", {{1.9f, 0, 0}, diagonal, 2, 1}, true},
    };
    Footprint a{{0, 0, 0}, north, 2, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.overlaps(c.b), c.overlap);
        EXPECT_EQ(c.b.overlaps(a), c.overlap);
    }
}

TEST(TrafficLight, CyclesGreenAmberRedAndThePhasesTakeTurns) {
    Engine engine;
    auto& a = engine.createObject("A").add<TrafficLight>();
    auto& b = engine.createObject("B").add<TrafficLight>();
    b.phase = 1;
    using S = TrafficLight::State;
    // green 12, amber 3, clear 2: a 34 s cycle; phase 1 starts its green half a cycle later.
    struct Case {
        double t;
        S a, b;
    } cases[] = {{0, S::Green, S::Red},  {11.9, S::Green, S::Red}, {12.1, S::Amber, S::Red},
                 {15.5, S::Red, S::Red}, {17.1, S::Red, S::Green}, {29.5, S::Red, S::Amber},
                 {32.5, S::Red, S::Red}, {34.1, S::Green, S::Red}, {-0.5, S::Red, S::Red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(a.stateAt(c.t), c.a);
        EXPECT_EQ(b.stateAt(c.t), c.b);
    }
}

// A flat world with a long straight loop along z (lanes at x = +2 north, x = -2 south).
struct Street {
    Engine engine;
    TrafficLoop* loop = nullptr;
    std::vector<TrafficCar*> cars;

    Street() {
        auto& ground = engine.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {4000, 1, 4000};
    }
    SceneObject& addLoop(const std::string& name, std::vector<float> points) {
        auto& o = engine.createObject(name);
        loop = &o.add<TrafficLoop>();
        loop->points = std::move(points);
        return o;
    }
    TrafficCar& addCar(SceneObject& loopObject, float start) {
        auto& o = engine.createObject("Car" + std::to_string(cars.size()), &loopObject);
        auto& c = o.add<TrafficCar>();
        c.start = start;
        o.add<BoxCollider>().size = c.size;
        cars.push_back(&c);
        return c;
    }
    Vehicle& addBus(Vec3 at) {
        auto& bus = engine.createObject("Bus");
        bus.setPosition(at);
        bus.add<Rigidbody>().mass = 12000;
        auto& box = bus.add<BoxCollider>();
        box.size = {2.5f, 2.8f, 12};
        box.center = {0, 1.6f, 0};
        return bus.add<Vehicle>();
    }
    // Steps and checks every footprint against every other and the bus's.
    int overlaps = 0;
    void run(double seconds, Vehicle* bus = nullptr) {
        for (int i = 0; i < int(seconds / kStep); ++i) {
            engine.frame(kStep);
            std::vector<Footprint> fps;
            for (TrafficCar* c : cars) fps.push_back(c->footprint());
            if (bus) {
                Footprint f;
                Traffic::vehicleFootprint(*bus, f);
                fps.push_back(f);
            }
            for (size_t a = 0; a < fps.size(); ++a)
                for (size_t b = a + 1; b < fps.size(); ++b) overlaps += fps[a].overlaps(fps[b]);
        }
    }
};

std::vector<float> straightLoop(float half) {
    // North up x = 2, round the end, south down x = -2, round the other end.
    return {2, 0, -half, 2, 0, half, 0, 0, half + 2, -2, 0, half, -2, 0, -half, 0, 0, -half - 2};
}

TEST(Traffic, CarsQueueAtARedLightAndDriveOnAtGreen) {
    Street s;
    auto& loop = s.addLoop("Loop", straightLoop(150));
    TrafficCar& first = s.addCar(loop, 20);
    TrafficCar& second = s.addCar(loop, 5);
    auto& light = s.engine.createObject("Light").add<TrafficLight>();
    light.stopLine = {2, 0, -60};
    light.approach = {0, 0, 1};
    light.green = 0;  // red for ever, until the test says otherwise
    light.amber = 0;
    light.clear = 5;
    s.run(30);
    float nose = first.object().position().z + first.size.z / 2;
    EXPECT_LT(nose, -60.0f);
    EXPECT_GT(nose, -62.5f) << "stands at its stop line";
    EXPECT_TRUE(first.waiting());
    EXPECT_TRUE(second.waiting());
    float gap = first.object().position().z - second.object().position().z - first.size.z;
    EXPECT_GT(gap, 1.0f);
    EXPECT_LT(gap, 3.5f) << "the second queues close behind the first";

    light.green = 1000;  // green now
    s.run(10);
    EXPECT_GT(first.object().position().z, -30.0f);
    EXPECT_GT(first.speedKmh(), 20.0f);
    EXPECT_EQ(s.overlaps, 0);
}

// A car's wheels roll by the distance it drives; its front wheels steer into the lane's bend
// (left round the loop's end), the rear ones never; its body swings round the bend with it.
TEST(Traffic, WheelsRollWithTheDistanceAndTheFrontOnesSteerIntoTheBend) {
    Street s;
    auto& loop = s.addLoop("Loop", straightLoop(30));
    TrafficCar& car = s.addCar(loop, 0);
    std::vector<SceneObject*> wheels;
    for (const char* n : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        wheels.push_back(&s.engine.createObject(n, &car.object()));
        car.wheels.push_back(wheels.back());
    }
    car.wheelRadius = 0.33f;
    car.wheelbase = 2.7f;
    auto yawOf = [](const SceneObject& o) {
        Vec3 f = o.forward();
        return std::atan2(f.x, f.z) * 180 / 3.14159265f;
    };
    s.run(3);
    ASSERT_GT(car.travelled(), 5.0f);
    ASSERT_LT(car.along(), 25.0f) << "still on the straight going north";
    float rolled = std::fmod(car.travelled() / 0.33f * 180 / 3.14159265f, 360.0f);
    EXPECT_NEAR(car.wheelTurn(), rolled, 0.5f);
    EXPECT_NEAR(car.steerDegrees(), 0, 0.5f);
    EXPECT_NEAR(yawOf(car.object()), 0, 0.5f);
    for (SceneObject* w : wheels)
        EXPECT_TRUE(nearlyEqual(w->localRotation(), Quat::euler({rolled, 0, 0}), 1e-2f))
            << w->name() << " rolls about its axle";

    // On to the loop's far end: the lane turns left through a half circle.
    float steerMost = 0, lastYaw = 0, biggestStep = 0;
    bool turned = false;
    for (int i = 0; i < 60 * 40 && car.along() < 75; ++i) {
        s.run(kStep * 1.01);
        float yaw = yawOf(car.object());
        if (i > 0) {
            float step = std::abs(std::remainder(yaw - lastYaw, 360.0f));
            biggestStep = std::max(biggestStep, step);
        }
        lastYaw = yaw;
        if (car.along() > 55 && car.along() < 70) {
            steerMost = std::min(steerMost, car.steerDegrees());
            Quat rear = wheels[2]->localRotation(), front = wheels[0]->localRotation();
            EXPECT_TRUE(nearlyEqual(rear, Quat::euler({car.wheelTurn(), 0, 0}), 1e-2f));
            EXPECT_TRUE(
                nearlyEqual(front, Quat::euler({car.wheelTurn(), car.steerDegrees(), 0}), 1e-2f));
            turned = turned || std::abs(std::remainder(yaw - 180, 360.0f)) < 20;
        }
    }
    EXPECT_LT(steerMost, -15.0f) << "the front wheels turn left into the bend";
    EXPECT_TRUE(turned) << "the body swings round to face south";
    // (a body laid along 1.5 m of lane, as before, turned 3.2 degrees a frame here)
    EXPECT_LT(biggestStep, 2.5f) << "degrees a frame: the body turns through the bend, no snap";
}

TEST(Traffic, ACarWaitsBehindAStandingBusAndTheAutopilotBehindAStandingCar) {
    Street s;
    auto& loop = s.addLoop("Loop", straightLoop(150));
    TrafficCar& car = s.addCar(loop, 10);   // 10 m up the north lane, heading north
    Vehicle& bus = s.addBus({2, 0.8f, 0});  // in the lane ahead, engine off: it stands
    auto& humObject = s.engine.createObject("Hum");
    auto& hum = humObject.add<AudioSource>();
    humObject.add<TrafficHum>();
    s.run(0.5, &bus);
    EXPECT_FLOAT_EQ(hum.volume, 0) << "the car is still 130 m off";
    s.run(24.5, &bus);
    EXPECT_GT(hum.volume, 0.02f) << "and now waits close behind";
    EXPECT_NEAR(hum.pitch, 0.8f, 0.03f) << "a standing car idles low";
    EXPECT_TRUE(car.waiting());
    float gap = (bus.object().position().z - 6) - (car.object().position().z + car.size.z / 2);
    EXPECT_GT(gap, 1.0f);
    EXPECT_LT(gap, 4.0f);

    // Now the other way round: a car stands at a red light ahead of the bus's path.
    Street t;
    auto& loop2 = t.addLoop("Loop", straightLoop(300));
    TrafficCar& ahead = t.addCar(loop2, 30);
    auto& light = t.engine.createObject("Light").add<TrafficLight>();
    light.stopLine = {2, 0, -200};
    light.approach = {0, 0, 1};
    light.green = 0;
    light.amber = 0;
    Vehicle& bus2 = t.addBus({2, 0.8f, -290});
    auto& road = t.engine.createObject("Road").add<DrivePath>();
    road.points = {2, 0, -290, 2, 0, 100};
    t.run(1, &bus2);
    bus2.startEngine();
    Autopilot& pilot = Autopilot::of(t.engine);
    pilot.engage();
    t.run(60, &bus2);
    EXPECT_TRUE(ahead.waiting());
    EXPECT_LT(bus2.speedKmh(), 0.5f);
    float busGap =
        (ahead.object().position().z - ahead.size.z / 2) - (bus2.object().position().z + 6);
    EXPECT_GT(busGap, 1.5f);
    EXPECT_LT(busGap, 6.0f) << "waits close behind it";
    light.green = 1000;
    t.run(60, &bus2);
    EXPECT_TRUE(pilot.arrived());
    EXPECT_EQ(s.overlaps + t.overlaps, 0);
}

TEST(Traffic, CrossingLoopsShareTheirJunctionWithoutATouchOrAStandstill) {
    for (bool lights : {false, true}) {
        SCOPED_TRACE(lights ? "with lights" : "give way only");
        Street s;
        auto& ns = s.addLoop("NorthSouth", straightLoop(80));
        std::vector<float> ew;  // the same loop turned to run along x
        std::vector<float> nsPts = straightLoop(80);
        for (size_t k = 0; k < nsPts.size(); k += 3)
            ew.insert(ew.end(), {nsPts[k + 2], 0, -nsPts[k]});
        auto& eastWest = s.addLoop("EastWest", ew);
        for (int k = 0; k < 5; ++k) s.addCar(ns, 15.0f + k * 70);
        for (int k = 0; k < 5; ++k) s.addCar(eastWest, 40.0f + k * 70);
        s.engine.createObject("Junction").add<TrafficJunction>();
        if (lights) {
            const Vec3 dirs[] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
            for (int k = 0; k < 4; ++k) {
                auto& l = s.engine.createObject("Light" + std::to_string(k)).add<TrafficLight>();
                l.approach = dirs[k];
                Vec3 right{dirs[k].z, 0, -dirs[k].x};
                l.stopLine = dirs[k] * -7.5f + right * 2;
                l.phase = k / 2;
            }
        }
        s.run(180);
        // Each went round its 330 m loop about once or more in three minutes: none stuck for good.
        for (TrafficCar* c : s.cars) EXPECT_GT(c->travelled(), 300.0f) << c->object().name();
        EXPECT_EQ(s.overlaps, 0);
    }
}

// Appends the points of an arc round `centre` (x, z) from angle `from` to `to` (degrees, 0
// along +x, 90 along +z), every 10 degrees.
void arc(std::vector<float>& pts, float cx, float cz, float radius, float from, float to) {
    int n = int(std::ceil(std::abs(to - from) / 10));
    for (int k = 0; k <= n; ++k) {
        float a = (from + (to - from) * float(k) / float(n)) * 3.14159265f / 180;
        pts.insert(pts.end(), {cx + radius * std::cos(a), 0, cz + radius * std::sin(a)});
    }
}

// A rectangle of straights (100 m north and south, 60 m east and west) whose right-angled
// corners are tight (5 m) and wide (15 m) in turn, driven clockwise from (0, 0).
std::vector<float> roundedRectangle() {
    std::vector<float> pts = {0, 0, 0};
    arc(pts, 5, 100, 5, 180, 90);    // up x = 0, the tight corner to go east
    arc(pts, 65, 90, 15, 90, 0);     // along z = 105, the wide one to go south
    arc(pts, 75, -10, 5, 0, -90);    // down x = 80, tight, to go west
    arc(pts, 15, 0, 15, -90, -180);  // along z = -15, wide, and back to the start
    pts.resize(pts.size() - 3);      // (the arc's last point is the first)
    return pts;
}

TEST(Traffic, BendsAreTakenAtTheirOwnSpeedAndBrakedForInTime) {
    Street s;
    auto& loopObject = s.addLoop("Loop", roundedRectangle());
    TrafficLoop& loop = *s.loop;
    TrafficCar& car = s.addCar(loopObject, 10);
    const float tight = std::sqrt(2.5f * 5), wide = std::sqrt(2.5f * 15);  // m/s, v^2 = a r
    // Along the lane: the tight corner (7.9 m of arc) begins 100 m on, the wide one (23.6 m)
    // 60 m after it.
    const float tightMiddle = 100 + 7.854f / 2, wideMiddle = 100 + 7.854f + 60 + 23.562f / 2;
    EXPECT_NEAR(loop.bendLimit(tightMiddle), tight, 0.15f * tight);
    EXPECT_NEAR(loop.bendLimit(wideMiddle), wide, 0.15f * wide);
    EXPECT_GT(loop.bendLimit(20), 15.0f) << "80 m before a bend: no limit to speak of";
    float before = loop.bendLimit(tightMiddle - 15);
    EXPECT_GT(before, tight * 1.3f);
    EXPECT_LT(before, std::sqrt(tight * tight + 2 * 2.0f * 15) + 0.3f) << "slowing in time";

    car.cruiseKmh = 40;
    float inTight = 0, inWide = 0;
    for (int i = 0; i < 60 * 40; ++i) {
        s.run(kStep * 1.01);
        float at = std::fmod(car.along(), loop.length());
        if (std::abs(at - tightMiddle) < 2) inTight = std::max(inTight, car.speedKmh() / 3.6f);
        if (std::abs(at - wideMiddle) < 4) inWide = std::max(inWide, car.speedKmh() / 3.6f);
    }
    EXPECT_GT(inTight, 0.8f * tight);
    EXPECT_LT(inTight, 1.1f * tight);
    EXPECT_GT(inWide, 0.8f * wide);
    EXPECT_LT(inWide, 1.1f * wide);
}

// A T-junction: a street runs north and south through it (x = +-2), a side street leaves it to
// the west (z = +-2). One loop goes straight on along the street; the other comes up the
// street's north lane and turns left across the oncoming lane into the side street, comes back
// and turns right into the south lane. Turning cars wait for the crossing and merging ones.
TEST(Traffic, CarsTurningAcrossAndIntoALaneTakeTurnsAtTheJunction) {
    Street s;
    auto& straight = s.addLoop("Straight", straightLoop(80));
    std::vector<float> turning = {2, 0, -80};
    arc(turning, -7, -7, 9, 0, 90);     // left, from the north lane into the westward one
    arc(turning, -80, 0, 2, 90, 270);   // round at the side street's end
    arc(turning, -7, -7, 5, 90, 0);     // right, from the eastward lane into the south lane
    arc(turning, 0, -80, 2, 180, 350);  // round at the street's south end
    auto& side = s.addLoop("Turning", turning);
    for (int k = 0; k < 4; ++k) s.addCar(straight, 20.0f + k * 82);
    for (int k = 0; k < 4; ++k) s.addCar(side, 50.0f + k * 80);
    s.engine.createObject("Junction").add<TrafficJunction>();
    s.run(180);
    // About 1 km each in three minutes (letting a turning car in beside a crossing one jams
    // the junction: a fifth of that).
    for (TrafficCar* c : s.cars) EXPECT_GT(c->travelled(), 600.0f) << c->object().name();
    EXPECT_EQ(s.overlaps, 0);
}

}  // namespace
}  // namespace wf
