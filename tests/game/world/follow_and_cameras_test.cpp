// The minimap follow, the camera components and the button toggles.
#include <gtest/gtest.h>

#include <cmath>

#include "game/menu/vehicle_selection.h"
#include "game/world/camera_position.h"
#include "game/world/controller.h"
#include "game/world/hide_show_buttons.h"
#include "game/world/lock_rotation.h"
#include "game/world/mini_map.h"
#include "game/world/minimap_camera.h"
#include "game/world/third_person_camera.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

using testing::MenuWorld;

// Builds small JSON scenes, starts each through MenuWorld and checks positions, angles, active
// flags and log text. Starting a scene already runs one frame, so a test can look at once at what
// the components did first. After that a test changes an input or an object, steps frames and only
// then reads the result, because the components act inside the frame. The minimap tests share this
// scene, swap the camera's list of followed transforms where needed, and choose the bus through
// the static VehicleSelection::_index.
std::string mapScene(const std::string& transforms =
                         R"(["/Buses/Bus0/Icon", "/Buses/Bus1/Icon", "/Buses/Bus2/Icon"])") {
    return R"([
      {"name": "Buses", "children": [
        {"name": "Bus0", "active": false, "position": [1, 0, 2], "children": [{"name": "Icon", "position": [0, 40, 0]}]},
        {"name": "Bus1", "active": false, "position": [10, 0, 20], "children": [{"name": "Icon", "position": [0, 40, 0]}]},
        {"name": "Bus2", "active": false, "position": [-5, 0, 7], "children": [{"name": "Icon", "position": [0, 40, 0]}]}]},
      {"name": "GameController", "components": [
        {"type": "gamePlay", "enabled": false, "players": ["/Buses/Bus0", "/Buses/Bus1", "/Buses/Bus2"]}]},
      {"name": "MapCamera", "position": [0, 80, 0], "components": [
        {"type": "Minimapcamera", "game": "/GameController", "playerTransforms": )" +
           transforms + R"(}]},
      {"name": "Beacon", "position": [0, 3, 0], "components": [
        {"type": "miniMap", "game": "/GameController", "players": "/Buses/Bus1"}]}
    ])";
}

TEST(Minimap, ShowsTheChosenBusAndFollowsItInXAndZOnly) {
    MenuWorld world;
    // The hook sets the static index during the start, so the first frame already works with bus
    // 1. The buses begin inactive and their icons active, so a shown Bus1 and hidden icons 0 and 2
    // are the components' doing.
    world.start(mapScene(), testing::at("2026-12-24T09:00:00"),
                [](Engine&) { VehicleSelection::_index = 1; });
    EXPECT_FALSE(world.obj("/Buses/Bus0").activeSelf());
    EXPECT_TRUE(world.obj("/Buses/Bus1").activeSelf()) << "miniMap shows the chosen bus";
    EXPECT_FALSE(world.obj("/Buses/Bus0/Icon").activeSelf()) << "only the chosen bus's entry";
    EXPECT_TRUE(world.obj("/Buses/Bus1/Icon").activeSelf());
    EXPECT_FALSE(world.obj("/Buses/Bus2/Icon").activeSelf());
    // The bus gets a new height as well, and neither follower takes it: x 30 and z -12 are copied,
    // while the camera keeps its 80 and the beacon its 3.
    world.obj("/Buses/Bus1").setPosition({30, 5, -12});
    world.frames(1);
    EXPECT_TRUE(nearlyEqual(world.obj("/MapCamera").position(), {30, 80, -12}));
    EXPECT_TRUE(nearlyEqual(world.obj("/Beacon").position(), {30, 3, -12}));
    world.obj("/Buses/Bus1").setActive(false);
    world.frames(1);
    EXPECT_TRUE(world.obj("/Buses/Bus1").activeSelf()) << "shown again every frame";
}

TEST(Minimap, SaysWhatIsMissing) {
    MenuWorld world;
    // Created before the start, so that messages from the first frame are caught too.
    LogCapture log;
    world.start(mapScene("[]"), testing::at("2026-12-24T09:00:00"));
    EXPECT_TRUE(log.contains("Game or playerTransforms is not assigned correctly."));
    world.frames(3);
    int empty = 0;
    for (auto& l : log.lines())
        empty += l.text == "PlayerTransforms list is empty or not assigned.";
    // One message from the start's own frame and three from the frames above make four.
    EXPECT_EQ(empty, 4) << "every frame";

    log.clear();
    // The list is not empty here, but index 1 picks its null entry, which has a message of its
    // own.
    world.start(mapScene(R"(["/Buses/Bus0/Icon", null])"), testing::at("2026-12-24T09:00:00"),
                [](Engine&) { VehicleSelection::_index = 1; });
    EXPECT_TRUE(log.contains("Active player transform is null."));

    log.clear();
    // Index 5 lies past the three entries, and the message must name both the field and the index.
    world.start(mapScene(), testing::at("2026-12-24T09:00:00"),
                [](Engine&) { VehicleSelection::_index = 5; });
    EXPECT_TRUE(log.contains("Minimapcamera.playerTransforms[5]")) << log.dump();
}

TEST(CameraPosition, KeepsTheHorizontalFieldOfViewOnEveryScreenShape) {
    EXPECT_NEAR(CameraPosition::verticalFor(60, 1920, 1080), 70.3, 0.1);
    MenuWorld world;
    // The camera begins at 30, a value none of the screen shapes should leave in place, so the
    // component has to overwrite it.
    world.start(R"([{"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 30},
                    {"type": "CameraPosition", "horizontalFoV": 53.4}]}])",
                testing::at("2026-12-24T09:00:00"));
    Camera& cam = world.comp<Camera>("/Cam");
    struct Screen {
        int w, h;
    };
    double kept = -1;
    for (Screen s :
         {Screen{1280, 720}, Screen{1024, 768}, Screen{2560, 1080}, Screen{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        world.engine->device().setScreenSize(s.w, s.h);
        world.frames(1);
        constexpr double kRad = 3.14159265358979 / 180;
        // The tangent of half the vertical angle times width over height is the tangent of half
        // the horizontal one. For 60 degrees at 1920x1080 that is 0.577 * 1.778 = 1.026, or about
        // 91.5 degrees. The angle is compared between the screen shapes, not with the 53.4 given
        // as horizontalFoV.
        double horizontal = 2 * std::atan(std::tan(cam.fieldOfView * kRad / 2) * s.w / s.h) / kRad;
        // The first shape sets the reference for the others; -1 means not measured yet, which no
        // real angle can be.
        if (kept < 0) kept = horizontal;
        EXPECT_NEAR(horizontal, kept, 0.01);
        // The vertical angle takes up the difference: about 75 degrees at 1024x768 and about 47 at
        // 2560x1080.
        EXPECT_GT(cam.fieldOfView, 20);
        EXPECT_LT(cam.fieldOfView, 90);
    }
    // Reads the state the loop left behind, so 1920x1080 has to stay the last shape in the list.
    EXPECT_NEAR(cam.fieldOfView, 60, 0.1) << "at 16:9 the chase camera's framing stays as it was";
}

TEST(ThirdPersonCamera, OrbitsTheTargetAndNeverDropsBelowItOrAboveFiftyDegrees) {
    MenuWorld world;
    world.start(R"([{"name": "Target", "position": [4, 1, 6]},
      {"name": "Orbit", "components": [{"type": "ThirdPersonCamera", "lookAt": "/Target", "distance": 10}]}])",
                testing::at("2026-12-24T09:00:00"));
    Input& in = Input::of(*world.engine);
    SceneObject& cam = world.obj("/Orbit");
    Vec3 target{4, 1, 6};
    // Height over distance is the sine of the angle above the target's level: 0 is level with it,
    // 90 straight above.
    auto elevation = [&] {
        Vec3 d = cam.position() - target;
        return std::asin(d.y / d.length()) * 180 / 3.14159265f;
    };
    EXPECT_NEAR((cam.position() - target).length(), 10, 1e-3);
    EXPECT_NEAR(elevation(), 45, 0.01);
    // The distance is 10, so a tenth of the offset has length 1 and can be compared with the
    // forward vector.
    Vec3 look = cam.forward(), to = (target - cam.position()) * 0.1f;
    EXPECT_TRUE(nearlyEqual(look, to, 1e-3f)) << "looks at the target";
    in.setAxis("Mouse Y", 1);
    world.frames(100);
    EXPECT_NEAR(elevation(), 50, 0.01);
    // As many frames down as there were up. If the stored angle had run on past 50 while the view
    // was held there, this would only bring it back to 45; reaching 0 shows that the stored angle
    // itself is limited.
    in.setAxis("Mouse Y", -1);
    world.frames(100);
    EXPECT_NEAR(elevation(), 0, 0.01);
    // The elevation has to stay at 0 for the position expected below, where the camera's height
    // equals the target's 1.
    in.setAxis("Mouse Y", 0);
    in.setAxis("Mouse X", 1);
    world.frames(90);
    auto& orbit = world.comp<ThirdPersonCamera>("/Orbit");
    // Ninety frames with the axis at 1 make 90, one degree a frame.
    EXPECT_NEAR(orbit.currentX, 90, 1e-3);
    // Turned 90 degrees about the vertical: the camera stands on the target's -x side.
    EXPECT_TRUE(nearlyEqual(cam.position(), {4 - 10, 1, 6}, 1e-3f));
    EXPECT_TRUE(nearlyEqual(cam.forward(), {1, 0, 0}, 1e-3f));
}

TEST(Controller, TurnsPansAndZoomsWithTheMouse) {
    MenuWorld world;
    world.start(R"([{"name": "Viewer", "children": [
      {"name": "Cam", "position": [0, 2, -10], "components": [{"type": "Camera"}]}],
      "components": [{"type": "Controller", "_camera": "/Viewer/Cam"}]}])",
                testing::at("2026-12-24T09:00:00"));
    Input& in = Input::of(*world.engine);
    SceneObject& viewer = world.obj("/Viewer");
    SceneObject& cam = world.obj("/Viewer/Cam");
    in.setAxis("Mouse X", 0.5f);
    world.frames(10);
    EXPECT_TRUE(nearlyEqual(viewer.rotation(), Quat{}, 1e-5f)) << "no turn without Fire1";
    in.setButton("Fire1", true);
    world.frames(10);
    // Ten frames at 0.5 turn the viewer 5 degrees. The ten frames before the button was pressed
    // must not have added up to anything.
    EXPECT_NEAR(viewer.rotation().toEuler().y, 5, 1e-3);
    in.setButton("Fire1", false);
    Vec3 before = cam.position();
    in.setButton("Mouse1", true);
    world.frames(2);
    in.setButton("Mouse1", false);
    EXPECT_NEAR((cam.position() - before).length(), 1, 1e-3) << "two frames of half a unit";
    before = cam.position();
    in.setAxis("Mouse X", 0);
    in.setAxis("Mouse ScrollWheel", 0.1f);
    world.frames(1);
    // A scroll of 0.1 in one frame moves the camera 5 units along its view.
    EXPECT_TRUE(nearlyEqual(cam.position(), before + cam.forward() * 5, 1e-3f));
    in.setAxis("Mouse ScrollWheel", -0.1f);
    world.frames(2);
    // Still measured from the position before the first scroll: 5 forward, then two frames of 5
    // back, ends 5 behind it.
    EXPECT_TRUE(nearlyEqual(cam.position(), before - cam.forward() * 5, 1e-3f));
}

TEST(LockRotation, KeepsTheWorldRotationWhileTheParentTurns) {
    MenuWorld world;
    world.start(R"([{"name": "Bus", "children": [{"name": "Map", "rotation": [90, 0, 0],
                    "components": [{"type": "LockRotation"}]}]}])",
                testing::at("2026-12-24T09:00:00"));
    Quat kept = world.obj("/Bus/Map").rotation();
    for (int k = 1; k <= 5; ++k) {
        // Turning the bus carries its child along, so the map's rotation is right again only after
        // the frame in which the component restores it.
        world.obj("/Bus").setRotation(Quat::euler({0, 30.0f * float(k), 0}));
        world.frames(1);
        EXPECT_TRUE(nearlyEqual(world.obj("/Bus/Map").rotation(), kept));
    }
}

TEST(HideShowButtons, TabHidesThenShowsAndHideImageHidesAtStart) {
    MenuWorld world;
    world.start(R"([{"name": "Group"}, {"name": "Hint"},
      {"name": "Toggles", "components": [{"type": "HideShowButtons", "buttons": "/Group"},
                                         {"type": "HideImage", "controlsImage": "/Hint"}]}])",
                testing::at("2026-12-24T09:00:00"));
    EXPECT_FALSE(world.obj("/Hint").activeSelf());
    Input& in = Input::of(*world.engine);
    // The group starts visible, so the first press hides it. Tab is released between presses,
    // because a key that stays down gives no new press.
    const bool expected[] = {false, true, false, true};
    for (bool shown : expected) {
        in.setButton("Tab", true);
        world.frames(1);
        in.setButton("Tab", false);
        world.frames(3);  // held or not, only the press counts
        EXPECT_EQ(world.obj("/Group").activeSelf(), shown);
    }
}

}  // namespace
}  // namespace wf
