// Registers the animation component types by name.
#pragma once

namespace wf {

void registerAnimComponents();

}  // namespace wf
