// Process state and Playermanager's single instance.
#include "game/level/process_state.h"

#include <gtest/gtest.h>

#include "game/level/game_play.h"
#include "game/level/playermanager.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "platform/core/engine.h"

namespace wf {
namespace {

// Dirties the static menu and gameplay fields and expects one resetProcessState call to put them
// back to zero, false and null. The other test follows the static Playermanager::Instance through
// several managers in one Engine. That static is shared by the whole process, so the test clears
// it on entry and again on exit.
TEST(ProcessState, StartsAtTypeDefaults) {
    MainMenu::levelNo = 3;
    MainMenu::gameScore = 900;
    MainMenu::rainy = true;
    VehicleSelection::_index = 2;
    gamePlay::ret = true;
    resetProcessState();
    EXPECT_EQ(MainMenu::levelNo, 0);
    EXPECT_EQ(MainMenu::gameScore, 0);
    // Only rainy was set above, so it is the flag whose reset this line proves.
    EXPECT_FALSE(MainMenu::snowy || MainMenu::rainy || MainMenu::sunny);
    EXPECT_EQ(VehicleSelection::_index, 0);
    EXPECT_FALSE(gamePlay::gameInstance);
    EXPECT_FALSE(gamePlay::ret);
}

TEST(Playermanager, FirstAliveRegistersLaterOnesRemoveThemselves) {
    Playermanager::Instance.reset();
    Engine e;
    auto& first = e.createObject("PM1").add<Playermanager>();
    EXPECT_EQ(Playermanager::Instance.get(), &first);
    auto& second = e.createObject("PM2");
    second.add<Playermanager>();
    // By the time add returns, the whole PM2 object is marked destroyed, not just its component;
    // the lookup by path waits for flush.
    EXPECT_TRUE(second.destroyed());
    e.flush();
    EXPECT_EQ(e.find("/PM2"), nullptr);
    EXPECT_EQ(Playermanager::Instance.get(), &first);

    // Once the holder is gone (a scene change), the next one registers.
    e.destroy(first.object());
    e.flush();
    EXPECT_FALSE(Playermanager::Instance);
    auto& third = e.createObject("PM3").add<Playermanager>();
    EXPECT_EQ(Playermanager::Instance.get(), &third);

    auto& bus = e.createObject("Bus");
    third.SetActivePlayer(&bus);
    EXPECT_EQ(third.GetActivePlayer(), &bus);
    Playermanager::Instance.reset();
}

}  // namespace
}  // namespace wf
