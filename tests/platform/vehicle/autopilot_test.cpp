// The autopilot on flat ground: it follows straight roads and bends in its lane, holds about
// its cruising speed, and comes to rest at the end of the path.
#include "platform/vehicle/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_controls.h"

namespace wf {
namespace {

// Drives a 12-tonne bus with the autopilot in simulated time and judges it by position, speed and
// pedals. Each test builds ground, a bus and, where needed, a DrivePath, then engages the pilot
// and steps the engine frame by frame; the pilot acts on the Vehicle during those frames.
// withBend() makes the test roads and offPath() measures how far the bus strays from them. The
// limits leave some room, since the motion comes out of the physics simulation.
constexpr double kStep = 1.0 / 60.0;

struct XZ {
    float x, z;
};

// Distance from p to the polyline, in the ground plane.
float offPath(const std::vector<XZ>& path, Vec3 p) {
    float best = 1e30f;
    // Writing i + 1 < size() keeps an empty path from wrapping the unsigned size; with fewer than
    // two points the result stays 1e30.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        float ax = path[i].x, az = path[i].z, bx = path[i + 1].x, bz = path[i + 1].z;
        float dx = bx - ax, dz = bz - az, len2 = dx * dx + dz * dz;
        // t is the place of the nearest point along the segment, from 0 to 1. A zero-length
        // segment takes t = 0 to avoid dividing by zero. Clamping makes overrunning count as being
        // off the path: on a road ending at z = 80, a bus at z = 90 is 10 m off.
        float t = len2 > 0 ? std::clamp(((p.x - ax) * dx + (p.z - az) * dz) / len2, 0.0f, 1.0f) : 0;
        best = std::min(best, std::hypot(ax + dx * t - p.x, az + dz * t - p.z));
    }
    return best;
}

// A positive angle bends to the right (+x), a negative one to the left; the arc is made of eight
// straight pieces.
std::vector<XZ> withBend(float turnDegrees) {
    // 50 m north, a 12 m radius bend, 50 m on.
    std::vector<XZ> out{{0, -50}, {0, 0}};
    float r = 12, side = turnDegrees > 0 ? 1.0f : -1.0f;
    // The centre lies level with the end of the first straight, 12 m to the side, so the arc
    // starts out heading north.
    float cx = side * r, cz = 0;
    int steps = 8;
    // Seen from the centre, the arc starts at 180 degrees for a right bend and at 0 for a left
    // one; both give the point (0, 0), which is already in the list, so k starts at 1.
    float a0 = side > 0 ? 180 : 0;
    for (int k = 1; k <= steps; ++k) {
        float a = (a0 - side * std::abs(turnDegrees) * float(k) / float(steps)) *
                  std::numbers::pi_v<float> / 180;
        out.push_back({cx + r * std::cos(a), cz + r * std::sin(a)});
    }
    // The heading is measured from north, hence sine for x and cosine for z. For withBend(90) the
    // arc ends at (12, 12) and the road at (62, 12).
    float h = std::abs(turnDegrees) * std::numbers::pi_v<float> / 180;
    XZ last = out.back();
    out.push_back({last.x + side * 50 * std::sin(h), last.z + 50 * std::cos(h)});
    return out;
}

struct Case {
    const char* name;
    std::vector<XZ> path;
    float maxOff;  // metres from the line at worst
};

TEST(Autopilot, FollowsThePathAndStopsAtItsEnd) {
    const Case cases[] = {
        {"straight", {{0, -50}, {0, 80}}, 0.5f},
        {"right-angle bend to the right", withBend(90), 2.0f},
        {"right-angle bend to the left", withBend(-90), 2.0f},
        {"gentle bend", withBend(30), 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        auto& ground = engine.createObject("Ground");
        // The box is 1 m thick, so its top lies at y = 0, the height of the road points.
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {4000, 1, 4000};
        auto& bus = engine.createObject("Bus");
        bus.setPosition({0, 0.8f, -50});
        bus.add<Rigidbody>().mass = 12000;
        auto& box = bus.add<BoxCollider>();
        box.size = {2.5f, 2.8f, 12};
        box.center = {0, 1.6f, 0};
        Vehicle& car = bus.add<Vehicle>();
        auto& road = engine.createObject("Road").add<DrivePath>();
        // DrivePath takes a flat list of numbers, three to a point: x, y, z.
        for (XZ p : c.path) road.points.insert(road.points.end(), {p.x, 0, p.z});
        road.cruiseKmh = 30;
        road.bendKmh = 15;
        // One second for the bus to settle on the ground before the pilot takes over.
        for (int i = 0; i < 60; ++i) engine.frame(kStep);

        Autopilot& pilot = Autopilot::of(engine);
        pilot.engage();
        float worst = 0, fastest = 0;
        int frames = 0;
        // Gives up after 120 simulated seconds, so a bus that never arrives fails the check below
        // instead of looping forever.
        while (!pilot.arrived() && frames < 120 * 60) {
            engine.frame(kStep);
            ++frames;
            worst = std::max(worst, offPath(c.path, bus.position()));
            fastest = std::max(fastest, car.speedKmh());
        }
        // Two more seconds after arrival, so that the miss, the speed and the brake are read from
        // a bus that should be at rest and held.
        for (int i = 0; i < 120; ++i) engine.frame(kStep);
        XZ end = c.path.back();
        float miss = std::hypot(bus.position().x - end.x, bus.position().z - end.z);
        std::printf(
            "[ figure ] %s: %.1f m in %.1f s, top %.1f km/h, worst %.2f m off, stopped %.2f m from "
            "the end\n",
            c.name, road.length(), frames * kStep, fastest, worst, miss);
        EXPECT_TRUE(pilot.arrived());
        EXPECT_LT(worst, c.maxOff);
        EXPECT_GT(fastest, 25);
        EXPECT_LT(fastest, 34);
        EXPECT_LT(miss, 2.0f);
        EXPECT_LT(car.speedKmh(), 0.3f);
        EXPECT_FLOAT_EQ(car.brake(), 1);
    }
}

TEST(Autopilot, WithoutAPathItHoldsTheBusAndOffLetsGo) {
    Engine engine;
    auto& ground = engine.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {400, 1, 400};
    auto& bus = engine.createObject("Bus");
    bus.setPosition({0, 0.8f, 0});
    bus.add<Rigidbody>().mass = 12000;
    bus.add<BoxCollider>().size = {2.5f, 2.8f, 12};
    Vehicle& car = bus.add<Vehicle>();
    // Sets full throttle first, so the zero read after one frame shows that the pilot took it off.
    car.setThrottle(1);
    Autopilot::of(engine).engage();
    engine.frame(kStep);
    EXPECT_FLOAT_EQ(car.throttle(), 0);
    EXPECT_FLOAT_EQ(car.brake(), 1);

    // A path shown later is picked up; one on a hidden object is not.
    auto& hidden = engine.createObject("Hidden");
    hidden.add<DrivePath>().points = {0, 0, 0, 0, 0, 100};
    hidden.setActive(false);
    engine.frame(kStep);
    EXPECT_FLOAT_EQ(car.brake(), 1);
    hidden.setActive(true);
    for (int i = 0; i < 60; ++i) engine.frame(kStep);
    EXPECT_GT(car.throttle(), 0);

    // No frame runs between this and the checks, so disengage() itself must release both pedals.
    Autopilot::of(engine).disengage();
    EXPECT_FALSE(Autopilot::of(engine).engaged());
    EXPECT_FLOAT_EQ(car.throttle(), 0);
    EXPECT_FLOAT_EQ(car.brake(), 0);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// A slow point brings the bus down to its speed by then; hidden driving controls hold the bus
// with the brake on, and once they are shown again the autopilot drives on from where it stands.
TEST(Autopilot, SlowsForAStopWaitsWhileTheControlsAreHiddenAndDrivesOn) {
    Engine engine;
    auto& ground = engine.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {4000, 1, 4000};
    auto& bus = engine.createObject("Bus");
    bus.setPosition({0, 0.8f, 0});
    bus.add<Rigidbody>().mass = 12000;
    auto& box = bus.add<BoxCollider>();
    box.size = {2.5f, 2.8f, 12};
    box.center = {0, 1.6f, 0};
    Vehicle& car = bus.add<Vehicle>();
    auto& road = engine.createObject("Road").add<DrivePath>();
    road.points = {0, 0, 0, 0, 0, 300};
    road.cruiseKmh = 30;
    // A distance along the path in metres, then a speed in km/h. The road runs straight along z
    // from 0, so the point lies at z = 120.
    road.slowPoints = {120, 8};
    auto& controls = engine.createObject("Controls");
    controls.add<VehicleControls>();
    for (int i = 0; i < 30; ++i) engine.frame(kStep);

    Autopilot& pilot = Autopilot::of(engine);
    pilot.engage();
    // -1 means not measured yet; the speed is taken once, on the first frame at or past z = 120.
    // If the bus never gets there, the -1 fails the check for 8 within 2.
    float fastest = 0, atPoint = -1;
    while (bus.position().z < 122 && fastest >= 0) {
        engine.frame(kStep);
        fastest = std::max(fastest, car.speedKmh());
        if (atPoint < 0 && bus.position().z >= 120) atPoint = car.speedKmh();
        if (engine.clock().time() > 120) break;
    }
    EXPECT_GT(fastest, 25) << "cruising before the stop";
    EXPECT_NEAR(atPoint, 8, 2) << "down to the slow point's speed";

    controls.setActive(false);  // the bus is held at the stop
    // Five seconds to brake to a standstill and stay there.
    for (int i = 0; i < 300; ++i) engine.frame(kStep);
    EXPECT_TRUE(pilot.holding());
    EXPECT_LT(car.speedKmh(), 0.3f);
    EXPECT_FLOAT_EQ(car.brake(), 1);
    EXPECT_FLOAT_EQ(car.throttle(), 0);
    float heldAt = bus.position().z;

    controls.setActive(true);
    // Ten seconds from rest must be enough to cover 20 m and pass 20 km/h, without a second
    // engage().
    for (int i = 0; i < 600; ++i) engine.frame(kStep);
    EXPECT_FALSE(pilot.holding());
    EXPECT_GT(bus.position().z, heldAt + 20) << "driving on from the stop";
    EXPECT_GT(car.speedKmh(), 20);
}

}  // namespace
}  // namespace wf
