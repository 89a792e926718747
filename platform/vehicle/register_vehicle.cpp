// The vehicle component types, for scene files.
#include "platform/vehicle/register_vehicle.h"

#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_controls.h"

namespace wf {

void registerVehicleComponents() {
    registerComponent<Vehicle>();
    registerComponent<VehicleControls>();
    registerComponent<SteeringWheel>();
    registerComponent<DrivePath>();
}

}  // namespace wf
