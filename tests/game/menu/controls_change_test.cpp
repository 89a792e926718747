// The control-type choice: saved as "MobileControl", held for the game, and applied to the bus
// being driven at once.
#include "game/menu/controls_change.h"

#include "game/level/saved_keys.h"
#include "platform/vehicle/vehicle_controls.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

// Chooses a control type through controlsChange and reads it back from three places: the integer
// saved under MobileControl, the preferred mode held for the engine, and the mode of the active
// Vehicle. The first test calls the member handlers with a bus in the scene; the second calls the
// static chooseSteering with no bus, then loads another scene. kBase is the fixed clock time both
// worlds start at.
const LocalTime kBase = testing::at("2026-03-10T12:00:00");

// Bus carries the scene's only Vehicle, so there is a single candidate for the active one.
const char* kDashboard = R"([{"name": "Dash", "components": [{"type": "controlsChange"}]},
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
    {"name": "Bus", "position": [0, 0.8, 0], "components": [{"type": "Rigidbody", "mass": 12000},
      {"type": "BoxCollider", "size": [2.5, 2.8, 11.5]}, {"type": "Vehicle"}]}])";

TEST(ControlsChange, EachChoiceSavesHoldsAndSwitchesTheDrivenBus) {
    testing::MenuWorld w;
    w.start(kDashboard, kBase);
    auto& c = w.get<controlsChange>();
    EXPECT_EQ(controlsChange::instance.get(), &c);
    Vehicle& bus = w.comp<Vehicle>("/Bus");
    ASSERT_EQ(Vehicle::active(*w.engine), &bus);
    struct Case {
        void (controlsChange::*handler)();
        int saved;
        Vehicle::ControlMode mode;
    };
    // Steering comes twice in a row to show that a handler sets its mode and does not toggle it;
    // the later rows switch away and back.
    const Case cases[] = {
        {&controlsChange::Steering, 1, Vehicle::ControlMode::SteeringWheel},
        {&controlsChange::Steering, 1, Vehicle::ControlMode::SteeringWheel},
        {&controlsChange::TButtons, 0, Vehicle::ControlMode::TouchButtons},
        {&controlsChange::Steering, 1, Vehicle::ControlMode::SteeringWheel},
    };
    for (const Case& k : cases) {
        (c.*k.handler)();
        // The fallback -1 is neither of the saved values 0 and 1, so a key that was never written
        // fails here.
        EXPECT_EQ(w.prefs().getInt(keys::MobileControl, -1), k.saved);
        EXPECT_EQ(VehicleControls::preferredMode(*w.engine), k.mode);
        EXPECT_EQ(bus.mode(), k.mode);
    }
}

TEST(ControlsChange, AChoiceWithNoBusIsHeldForLater) {
    testing::MenuWorld w;
    w.start(R"([{"name": "Dash", "components": [{"type": "controlsChange"}]}])", kBase);
    // The held mode is optional and stays empty until a choice is made.
    EXPECT_FALSE(VehicleControls::preferredMode(*w.engine).has_value());
    controlsChange::chooseSteering(*w.engine);
    EXPECT_EQ(VehicleControls::preferredMode(*w.engine), Vehicle::ControlMode::SteeringWheel);
    // A scene change keeps it.
    ASSERT_TRUE(w.engine->scenes().loadNow("GamePlay"));
    w.frames(1);
    EXPECT_EQ(VehicleControls::preferredMode(*w.engine), Vehicle::ControlMode::SteeringWheel);
}

}  // namespace
}  // namespace wf
