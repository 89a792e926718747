// Registers the platform's own component types (colliders, audio, UI, ...) by name.
#pragma once

namespace wf {

void registerPlatformComponents();

}  // namespace wf
