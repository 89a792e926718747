// Registers the vehicle component types by name.
#pragma once

namespace wf {

void registerVehicleComponents();

}  // namespace wf
