// The list of the platform's component types; each module adds its own here.
#include "platform/register.h"

#include "platform/audio/audio.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace wf {

void registerPlatformComponents() {
    registerUiComponents();
    registerAudioComponents();
    registerRenderComponents();
}

}  // namespace wf
