// The list of the game's component types.
#include "game/register.h"

#include "game/level/playermanager.h"
#include "platform/core/describe.h"
#include "platform/register.h"

namespace wf {

void registerGameComponents() {
    registerPlatformComponents();
    registerComponent<Playermanager>();
}

}  // namespace wf
