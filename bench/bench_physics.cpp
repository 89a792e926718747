// Physics benchmark: one fixed step with the bus driving among 300 static boxes and 60 trigger
// volumes, as a level's route lays them out.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle.h"

namespace wf {
namespace {

void BM_PhysicsStepBus300Static60Triggers(benchmark::State& state) {
    Engine e;
    auto& ground = e.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {400, 1, 2000};
    for (int i = 0; i < 300; ++i) {  // buildings and kerbs along both sides of the road
        auto& b = e.createObject("Static");
        b.setPosition({(i % 2 ? 12.0f : -12.0f) + float(i % 7), 2, float(i) * 3 - 450});
        b.add<BoxCollider>().size = {4, 4, 2};
    }
    for (int i = 0; i < 60; ++i) {  // checkpoints, stops and gates across the road
        auto& t = e.createObject("Volume");
        t.setTag("cps");
        t.setPosition({0, 1.5f, float(i) * 15 - 450});
        auto& c = t.add<BoxCollider>();
        c.isTrigger = true;
        c.size = {8, 3, 2};
    }
    auto& bus = e.createObject("Bus");
    bus.setPosition({0, 0.8f, -460});
    auto& rb = bus.add<Rigidbody>();
    rb.mass = 12000;
    auto& box = bus.add<BoxCollider>();
    box.size = {2.5f, 2.8f, 11.5f};
    box.center = {0, 1.95f, 0.1f};
    auto& car = bus.add<Vehicle>();
    car.setThrottle(1);
    for (int i = 0; i < 120; ++i) e.frame();  // settled and rolling

    PhysicsWorld& world = PhysicsWorld::of(e);
    const double dt = e.clock().fixedStep();
    for (auto _ : state) {
        world.fixedStep(dt);
        // Keep it on the course: back to the start when it reaches the far end.
        if (bus.position().z > 450) bus.setPosition({0, bus.position().y, -460});
    }
    state.counters["colliders"] = world.colliderCount();
    state.counters["speed_kmh"] = car.speedKmh();
}
BENCHMARK(BM_PhysicsStepBus300Static60Triggers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
