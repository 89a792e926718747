// The list of the game's component types.
#include "game/register.h"

#include "game/level/game_play.h"
#include "game/level/loading.h"
#include "game/level/playermanager.h"
#include "game/menu/controls_change.h"
#include "game/menu/daily_reward_manager.h"
#include "game/menu/main_menu.h"
#include "game/menu/profile_manager.h"
#include "game/menu/seven_day_rewards.h"
#include "game/menu/user_profile_manager.h"
#include "game/menu/vehicle_selection.h"
#include "platform/core/describe.h"
#include "platform/register.h"

namespace wf {

void registerGameComponents() {
    registerPlatformComponents();
    registerComponent<Playermanager>();
    registerComponent<gamePlay>();
    registerComponent<loading>();
    registerComponent<MainMenu>();
    registerComponent<controlsChange>();
    registerComponent<UserProfileManager>();
    registerComponent<ProfileManager>();
    registerComponent<VehicleSelection>();
    registerComponent<DailyRewardManager>();
    registerComponent<SevenDayRewards>();
}

}  // namespace wf
