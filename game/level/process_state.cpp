// Process state: definitions and the app-start reset.
#include "game/level/process_state.h"

#include "game/level/game_play.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"

namespace wf {

// Defines gamePlay's static reference and puts the static fields of three classes back to their
// start values; this touches memory only, not the saved keys.
Ref<gamePlay> gamePlay::gameInstance;

void resetProcessState() {
    MainMenu::levelNo = 0;
    MainMenu::gameScore = 0;
    MainMenu::snowy = MainMenu::rainy = MainMenu::sunny = false;
    VehicleSelection::_index = 0;
    gamePlay::gameInstance.reset();
    gamePlay::ret = false;
}

}  // namespace wf
