// The chase camera: far and near chase distances, and looking around the bus with a stick or a
// mouse drag, springing back behind it when let go.
#include "platform/vehicle/chase_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace wf {
namespace {

struct ChaseRig {
    Engine engine;
    SceneObject* bus = nullptr;
    ChaseCamera* chase = nullptr;
    ChaseRig() {
        bus = &engine.createObject("Bus");
        bus->setTag("Player");
        // Facing +x: its right side is -z.
        bus->setRotation(Quat::euler({0, 90, 0}));
        chase = &engine.createObject("Rig").add<ChaseCamera>();
        chase->distance = 14;
        chase->height = 5.5f;
        engine.frame();
        chase->snap();
    }
    void run(double seconds) {
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i) engine.frame();
    }
    Vec3 rel() const { return chase->object().position() - bus->position(); }
    // Where the camera sits seen from the bus: "behind", "right", "left" or "ahead".
    std::string side() const {
        Vec3 r = rel(), f = bus->forward(), right{f.z, 0, -f.x};
        float along = r.x * f.x + r.z * f.z, across = r.x * right.x + r.z * right.z;
        if (std::abs(along) > std::abs(across)) return along < 0 ? "behind" : "ahead";
        return across > 0 ? "right" : "left";
    }
    float flatDistance() const {
        Vec3 r = rel();
        return std::sqrt(r.x * r.x + r.z * r.z);
    }
};

TEST(ChaseCamera, FarAndNearChaseDistances) {
    ChaseRig rig;
    EXPECT_EQ(rig.side(), "behind");
    EXPECT_NEAR(rig.flatDistance(), 14, 0.01);
    EXPECT_NEAR(rig.rel().y, 5.5f, 0.01);
    rig.chase->nearView = true;
    rig.run(2);
    EXPECT_NEAR(rig.flatDistance(), rig.chase->nearDistance, 0.05) << "eased in, not jumped";
    EXPECT_NEAR(rig.rel().y, rig.chase->nearHeight, 0.05);
    EXPECT_EQ(rig.side(), "behind");
}

TEST(ChaseCamera, LookingAroundTurnsTheViewAndLettingGoSpringsBack) {
    struct Case {
        const char* how;
        float stickX, stickY;
        float dragX, dragY;  // hundreds of pixels per frame, for dragFrames frames
        int dragFrames;
        float yaw, pitch;  // where the view stays while held
        const char* side;
    } cases[] = {
        {"stick right", 1, 0, 0, 0, 0, 150, 0, "ahead"},
        {"stick half left", -0.6f, 0, 0, 0, 0, -90, 0, "left"},
        {"stick down", 0, 1, 0, 0, 0, 0, 30, "behind"},
        {"drag right", 0, 0, 0.5f, 0, 6, 90, 0, "right"},
        {"drag up past the limit", 0, 0, 0, -1, 6, 0, ChaseCamera::kMinPitch, "behind"},
        {"drag far left stops half way round", 0, 0, -1, 0, 8, -180, 0, "ahead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ChaseRig rig;
        Input& in = Input::of(rig.engine);
        if (c.dragFrames > 0) {
            in.setButton("look", true);
            in.setAxis("lookDragX", c.dragX);
            in.setAxis("lookDragY", c.dragY);
            for (int f = 0; f < c.dragFrames; ++f) rig.engine.frame();
            // Then the mouse held still, the button still down.
            in.setAxis("lookDragX", 0);
            in.setAxis("lookDragY", 0);
        } else {
            in.setAxisFrom("gamepad", "lookX", c.stickX);
            in.setAxisFrom("gamepad", "lookY", c.stickY);
        }
        rig.run(3);
        EXPECT_NEAR(rig.chase->lookYaw, c.yaw, 0.01);
        EXPECT_NEAR(rig.chase->lookPitch, c.pitch, 0.01);
        EXPECT_EQ(rig.side(), c.side);
        if (c.pitch > 0) {
            EXPECT_GT(rig.rel().y, 5.6f) << "from higher";
        }
        // Round the point it looks at, not nearer or farther.
        float up = rig.rel().y - rig.chase->lookHeight;
        EXPECT_NEAR(rig.flatDistance() * rig.flatDistance() + up * up,
                    14 * 14 + (5.5 - 1.5) * (5.5 - 1.5), 1.0);

        // Let go: back behind the bus, exactly.
        in.setButton("look", false);
        in.setAxisFrom("gamepad", "lookX", 0);
        in.setAxisFrom("gamepad", "lookY", 0);
        rig.run(0.25);
        EXPECT_GT(std::abs(rig.chase->lookYaw) + std::abs(rig.chase->lookPitch), 0.5f)
            << "springs, does not jump";
        rig.run(3);
        EXPECT_EQ(rig.chase->lookYaw, 0);
        EXPECT_EQ(rig.chase->lookPitch, 0);
        EXPECT_EQ(rig.side(), "behind");
        EXPECT_NEAR(rig.flatDistance(), 14, 0.01);
    }
}

}  // namespace
}  // namespace wf
