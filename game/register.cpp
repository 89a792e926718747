// The list of the game's component types.
#include "game/register.h"

#include "game/ads/admob_ad_manager.h"
#include "game/ads/google_mobile_ads_consent_controller.h"
#include "game/ads/loading_ads.h"
#include "game/ads/loading_ads2.h"
#include "game/cockpit/dashboard_keys.h"
#include "game/cockpit/fuel_guage.h"
#include "game/cockpit/music_list.h"
#include "game/cockpit/needle_controller.h"
#include "game/cockpit/needle_rotation.h"
#include "game/level/game_play.h"
#include "game/level/loading.h"
#include "game/level/playermanager.h"
#include "game/menu/controls_change.h"
#include "game/menu/daily_reward_manager.h"
#include "game/menu/game_settings.h"
#include "game/menu/key_rebinding.h"
#include "game/menu/main_menu.h"
#include "game/menu/profile_manager.h"
#include "game/menu/seven_day_rewards.h"
#include "game/menu/user_profile_manager.h"
#include "game/menu/vehicle_selection.h"
#include "game/route/game_manager_score.h"
#include "game/route/player.h"
#include "game/route/player_n.h"
#include "game/showcase/buttons.h"
#include "game/showcase/cursors.h"
#include "game/world/auto_type.h"
#include "game/world/camera_position.h"
#include "game/world/controller.h"
#include "game/world/hide_image.h"
#include "game/world/hide_show_buttons.h"
#include "game/world/lightning.h"
#include "game/world/lock_rotation.h"
#include "game/world/material_changer.h"
#include "game/world/mini_map.h"
#include "game/world/minimap_camera.h"
#include "game/world/skybox_manager.h"
#include "game/world/third_person_camera.h"
#include "game/world/transparency_controller.h"
#include "platform/core/describe.h"
#include "platform/register.h"

namespace wf {

// Registers the platform's component types first and then the game's own, one call per type. The
// calls take no data and return nothing, so the function's whole effect is on the registry that
// scenes use to find a type by name. A new component needs both its header among the includes and
// a line here, since the class is passed as a template argument.
void registerGameComponents() {
    registerPlatformComponents();
    registerComponent<Playermanager>();
    // gamePlay holds the scene tables, such as pickPersons and panels, that Player works through
    // by way of its game field.
    registerComponent<gamePlay>();
    registerComponent<loading>();
    // Player reads the static MainMenu::levelNo to choose the stops, arrows and gates of the
    // level.
    registerComponent<MainMenu>();
    registerComponent<controlsChange>();
    registerComponent<GameSettings>();
    registerComponent<KeyRebinding>();
    registerComponent<UserProfileManager>();
    registerComponent<ProfileManager>();
    // The static _index of this type outlives a scene's instance, which is how the gameplay scene
    // learns the bus that was browsed.
    registerComponent<VehicleSelection>();
    registerComponent<DailyRewardManager>();
    registerComponent<SevenDayRewards>();
    registerComponent<SkyboxManager>();
    registerComponent<MaterialChanger>();
    registerComponent<Lightning>();
    registerComponent<TransparencyController>();
    registerComponent<autoType>();
    registerComponent<miniMap>();
    registerComponent<Minimapcamera>();
    registerComponent<CameraPosition>();
    registerComponent<Controller>();
    registerComponent<ThirdPersonCamera>();
    registerComponent<LockRotation>();
    registerComponent<HideImage>();
    registerComponent<HideShowButtons>();
    registerComponent<AdmobAdManager>();
    registerComponent<GoogleMobileAdsConsentController>();
    registerComponent<loadingAds>();
    registerComponent<loadingAds2>();
    // Player and GameManagerScore both react to objects tagged "cps" but keep separate scores;
    // PlayerN is a third type with its own registration.
    registerComponent<Player>();
    registerComponent<GameManagerScore>();
    registerComponent<PlayerN>();
    registerComponent<fuelGuage>();
    registerComponent<NeedleController>();
    registerComponent<NeedleRotation>();
    registerComponent<Buttons>();
    registerComponent<Cursors>();
    registerComponent<MusicList>();
    registerComponent<DashboardKeys>();
}

}  // namespace wf
