// Registers every game component type with the component registry, so scenes can name them.
#pragma once

namespace wf {

void registerGameComponents();

}  // namespace wf
