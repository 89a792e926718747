// The list of the platform's component types; each module adds its own here.
#include "platform/register.h"

#include "platform/anim/register_anim.h"
#include "platform/audio/audio.h"
#include "platform/path/register_path.h"
#include "platform/physics/register_physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/ui/fade_on_show.h"
#include "platform/ui/loading_bar.h"
#include "platform/ui/scene_wiring.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/register_vehicle.h"

namespace wf {

// Makes the platform's component types known by name, so it has to run before anything looks one
// up. The first seven calls hand over to functions that register a whole group each.
void registerPlatformComponents() {
    registerPhysicsComponents();
    registerVehicleComponents();
    registerPathComponents();
    registerAnimComponents();
    registerUiComponents();
    registerAudioComponents();
    registerRenderComponents();
    // From here on types are registered one by one, so a new type outside the groups above needs
    // its own line here, or its name stays unknown.
    registerComponent<SceneLook>();
    registerComponent<ChaseCamera>();
    registerComponent<LoadingBar>();
    registerComponent<ActiveToggle>();
    registerComponent<SceneLink>();
    registerComponent<SceneEvents>();
    registerComponent<EnableEvents>();
    registerComponent<ShowWith>();
    registerComponent<FadeOnShow>();
}

}  // namespace wf
