// The vehicle component types, for scene files.
#include "platform/vehicle/register_vehicle.h"

#include "platform/vehicle/vehicle.h"

namespace wf {

void registerVehicleComponents() { registerComponent<Vehicle>(); }

}  // namespace wf
