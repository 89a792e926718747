// HideImage: the start-up hide.
#include "game/world/hide_image.h"

namespace wf {

void HideImage::start() {
    controlsImage->setActive(false);
}

}  // namespace wf
