// CharacterController: walking on the ground, stopping at walls, sliding, falling off a ledge.
#include "platform/physics/character_controller.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace wf {
namespace {

struct Count : Behaviour {
    static constexpr const char* kTypeName = "CountEnters";
    int n = 0;
    static void describe(Describe<Count>&) {}
    void onTriggerEnter(Collider& other) override {
        if (other.object().compareTag("cps")) ++n;
    }
};

struct Yard {
    Engine e;
    SceneObject& figure = e.createObject("Figure");
    CharacterController* cc = nullptr;
    Yard() {
        auto& ground = e.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {10, 1, 10};  // ends at x = 5
        auto& wall = e.createObject("Wall");
        wall.setPosition({0, 1, 3});
        wall.add<BoxCollider>().size = {4, 2, 1};  // its near face at z = 2.5
        figure.setPosition({0, 1.0f, 0});
        cc = &figure.add<CharacterController>();
        cc->radius = 0.4f;
        cc->height = 2.0f;
    }
};

TEST(PhysicsCharacter, StandsOnTheGroundAndWalks) {
    Yard y;
    y.cc->move({0, -0.5f, 0});
    EXPECT_TRUE(y.cc->isGrounded());
    EXPECT_NEAR(y.figure.position().y, 1.0f, 0.05f);  // feet on the floor, not in it
    y.cc->move({0.5f, 0, 0});
    EXPECT_NEAR(y.figure.position().x, 0.5f, 1e-4);
    EXPECT_TRUE(y.cc->isGrounded());  // still standing after a level step
}

TEST(PhysicsCharacter, StopsAtAWallAndSlidesAlongIt) {
    Yard y;
    y.cc->move({0, 0, 5});
    EXPECT_NEAR(y.figure.position().z, 2.5f - 0.4f, 0.05f);
    y.cc->move({1, 0, 1});  // diagonal into the wall: the x part remains
    EXPECT_NEAR(y.figure.position().x, 1, 0.05f);
    EXPECT_LT(y.figure.position().z, 2.5f - 0.4f + 1e-3f);
}

TEST(PhysicsCharacter, WalksOffALedgeAndIsNoLongerGrounded) {
    Yard y;
    y.figure.setPosition({4.9f, 1.0f, -3});
    y.cc->move({1, 0, 0});
    EXPECT_FALSE(y.cc->isGrounded());
    y.cc->move({0, -3, 0});
    EXPECT_NEAR(y.figure.position().y, -2.0f, 1e-3);
}

TEST(PhysicsCharacter, CountsAsABodyForTriggerVolumes) {
    Yard y;
    auto& count = y.figure.add<Count>();
    auto& cp = y.e.createObject("Checkpoint");
    cp.setTag("cps");
    cp.setPosition({-3, 1, 0});
    auto& c = cp.add<BoxCollider>();
    c.isTrigger = true;
    c.size = {1, 2, 1};
    y.e.frame();
    y.cc->move({-3, 0, 0});  // triggers do not block it
    EXPECT_NEAR(y.figure.position().x, -3, 1e-4);
    y.e.frame();
    y.e.frame();
    EXPECT_EQ(count.n, 1);
}

}  // namespace
}  // namespace wf
