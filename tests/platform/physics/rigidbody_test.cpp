// Rigid bodies: drag per step, gravity onto a static floor, teleports, kinematic moves, bodies
// made of their children's colliders, raycasts that pass through triggers.
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace wf {
namespace {

// Builds small scenes of bodies and colliders, advances them frame by frame and reads poses,
// velocities and world counts back. Every test owns its engine, and the physics world is reached
// through that engine. Poses and velocities that a test sets are taken up by the next step, so a
// frame lies between most changes and their checks; hiding an object or disabling a body shows in
// queries and counts at once.
struct DragCase {
    float drag;
    float speed;
    int steps;
};

class PhysicsDrag : public ::testing::TestWithParam<DragCase> {};

// Replays the drag rule beside the engine and compares speed and distance at the end. With a step
// of 1/60 s, drag 10 divides the speed by 1 + 10/60 each time, so 14 becomes 12, then about 10.29.
TEST_P(PhysicsDrag, SlowsAsVTimesOneOverOnePlusDragDtPerStep) {
    const DragCase c = GetParam();
    Engine e;
    auto& o = e.createObject("Body");
    auto& rb = o.add<Rigidbody>();
    rb.useGravity = false;
    rb.drag = c.drag;
    o.add<SphereCollider>();
    rb.setVelocity({0, 0, c.speed});
    // Taken from the clock and passed to frame(), so that each frame runs exactly one physics step
    // and the loop below counts steps.
    const double dt = e.clock().fixedStep();
    double expected = c.speed;
    double travelled = 0;
    for (int i = 0; i < c.steps; ++i) {
        e.frame(dt);
        // The distance is added before the speed drops. The other way round, the first table row
        // would expect about 1.40 m instead of 1.63 m.
        travelled += expected * dt;  // the step moves at the speed it starts with
        expected *= 1.0 / (1.0 + c.drag * dt);
    }
    EXPECT_NEAR(rb.velocity().z, expected, std::abs(expected) * 0.01 + 1e-6);
    EXPECT_NEAR(o.position().z, travelled, travelled * 0.01 + 1e-4);
}

// The last row has no drag: its factor is 1, so the speed must stay at 5.
INSTANTIATE_TEST_SUITE_P(PhysicsDragTable, PhysicsDrag,
                         ::testing::Values(DragCase{10, 14, 60}, DragCase{10, 14, 12},
                                           DragCase{0.01f, 20, 120}, DragCase{0, 5, 30}));

// The floor is 1 m thick around y = -0.5, so its top lies at y = 0 and the resting ball's centre
// at its radius, 0.5. The small speed limit at the end tells a ball at rest from one that is just
// passing that height.
TEST(PhysicsRigidbody, FallsUnderGravityAndRestsOnAStaticFloor) {
    Engine e;
    auto& floor = e.createObject("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.add<BoxCollider>().size = {20, 1, 20};
    auto& ball = e.createObject("Ball");
    ball.setPosition({0, 5, 0});
    auto& rb = ball.add<Rigidbody>();
    ball.add<SphereCollider>().radius = 0.5f;
    e.frame();
    EXPECT_LT(ball.position().y, 5);
    for (int i = 0; i < 180; ++i) e.frame();
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);
    EXPECT_LT(rb.velocity().length(), 0.05f);
}

TEST(PhysicsRigidbody, SettingTheTransformTeleportsAndKeepsTheVelocity) {
    Engine e;
    auto& o = e.createObject("Bus");
    auto& rb = o.add<Rigidbody>();
    rb.useGravity = false;
    o.add<BoxCollider>();
    rb.setVelocity({1, 0, 0});
    e.frame();
    o.setPosition({100, 0, 0});
    o.setRotation(Quat::euler({0, 90, 0}));
    e.frame();
    // The step starts from the new place and adds one frame at 1 m/s. The velocity is in world
    // axes, so turning the body by 90 degrees does not turn its course.
    EXPECT_NEAR(o.position().x, 100 + 1.0f / 60, 1e-3);
    EXPECT_TRUE(nearlyEqual(o.rotation(), Quat::euler({0, 90, 0}), 1e-4f));
    EXPECT_NEAR(rb.velocity().x, 1, 1e-4);
}

TEST(PhysicsRigidbody, KinematicBodiesFollowMoveRotationAndIgnoreGravity) {
    Engine e;
    auto& needle = e.createObject("Needle");
    auto& rb = needle.add<Rigidbody>();
    rb.isKinematic = true;
    needle.add<BoxCollider>().size = {0.1f, 1, 0.1f};
    // The rotation is only requested here; the next step carries it out.
    rb.moveRotation(Quat::euler({0, 0, 45}));
    EXPECT_TRUE(nearlyEqual(needle.rotation(), Quat{}, 1e-5f));  // not before the step
    e.frame();
    EXPECT_TRUE(nearlyEqual(needle.rotation(), Quat::euler({0, 0, 45}), 1e-5f));
    for (int i = 0; i < 30; ++i) e.frame();
    // Compared exactly: a kinematic body is not integrated, so 31 frames of gravity must not leave
    // even a rounding error.
    EXPECT_EQ(needle.position(), (Vec3{0, 0, 0}));
}

TEST(PhysicsRigidbody, KinematicBodyPushesADynamicOne) {
    Engine e;
    // There is no floor here, so without this the crate would fall away from the pusher.
    PhysicsWorld::of(e).setGravity({0, 0, 0});
    auto& pusher = e.createObject("Pusher");
    pusher.add<Rigidbody>().isKinematic = true;
    pusher.add<BoxCollider>();
    auto& crate = e.createObject("Crate");
    crate.setPosition({2, 0, 0});
    crate.add<Rigidbody>();
    crate.add<BoxCollider>();
    for (int i = 0; i < 60; ++i) {
        // The pusher advances 0.05 m per frame and ends at x = 2.95, beyond the crate's starting
        // centre at 2. A crate it passed through would still be at 2 and fail the check.
        pusher.setPosition({i * 0.05f, 0, 0});
        e.frame();
    }
    EXPECT_GT(crate.position().x, 2.5f);
}

// A body gathers the colliders on its own object and on its children, whether they were added
// before or after it. Disabling it takes the body out of the world but leaves the colliders, which
// then report no attached body.
TEST(PhysicsRigidbody, ChildCollidersMakeOneBodyAndLeaveItWhenItGoes) {
    Engine e;
    PhysicsWorld& w = PhysicsWorld::of(e);
    auto& bus = e.createObject("Bus");
    bus.add<BoxCollider>();  // before the body: it is moved into it
    auto& rb = bus.add<Rigidbody>();
    rb.useGravity = false;
    auto& front = bus.addChild("Front");
    front.setLocalPosition({0, 0, 3});
    front.add<SphereCollider>();
    EXPECT_EQ(w.bodyCount(), 1);
    EXPECT_EQ(rb.object().get<Collider>()->attachedRigidbody(), &rb);
    EXPECT_EQ(front.get<Collider>()->attachedRigidbody(), &rb);
    rb.setVelocity({0, 0, 1});
    for (int i = 0; i < 60; ++i) e.frame();
    // The child starts 3 m ahead of the bus, and the body covers 1 m in the 60 frames.
    EXPECT_NEAR(front.position().z, 4, 1e-3);  // the child moved with the body
    rb.setEnabled(false);
    EXPECT_EQ(w.bodyCount(), 0);
    EXPECT_EQ(w.colliderCount(), 2);  // both stay, now static
    EXPECT_EQ(front.get<Collider>()->attachedRigidbody(), nullptr);
}

// The volume fills z = 3 to 7, right across the ray, and the wall's near face is at 10 - 0.5 =
// 9.5. A ray stopped by the trigger would report a distance of 3.
TEST(PhysicsWorldQueries, RaycastHitsSolidsAndPassesThroughTriggers) {
    Engine e;
    auto& wall = e.createObject("Wall");
    wall.setPosition({0, 0, 10});
    wall.add<BoxCollider>().size = {4, 4, 1};
    auto& volume = e.createObject("Volume");
    volume.setPosition({0, 0, 5});
    auto& v = volume.add<BoxCollider>();
    v.size = {4, 4, 4};
    v.isTrigger = true;  // fields set after joining take effect at the next step
    e.frame();
    auto hit = PhysicsWorld::of(e).raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->object(), &wall);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3);
    EXPECT_TRUE(nearlyEqual(hit->normal, Vec3{0, 0, -1}, 1e-4f));
    EXPECT_FALSE(PhysicsWorld::of(e).raycast({0, 0, 0}, {0, 0, -1}, 100).has_value());
    // Hiding the wall takes it out of queries at once, with no frame in between; the ray then
    // crosses the volume and finds nothing.
    wall.setActive(false);
    EXPECT_FALSE(PhysicsWorld::of(e).raycast({0, 0, 0}, {0, 0, 1}, 100).has_value());
}

}  // namespace
}  // namespace wf
