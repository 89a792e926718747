// Registers the path mover component type by name.
#pragma once

namespace wf {

void registerPathComponents();

}  // namespace wf
