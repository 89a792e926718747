// HideShowButtons: the Tab toggle.
#include "game/world/hide_show_buttons.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace wf {

// areVisible holds the state the next press will set, and flips after each use.
void HideShowButtons::update() {
    if (!Input::of(engine()).pressedThisFrame("Tab")) return;
    buttons->setActive(areVisible);
    areVisible = !areVisible;
}

}  // namespace wf
