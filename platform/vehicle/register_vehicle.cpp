// The vehicle component types, for scene files.
#include "platform/vehicle/register_vehicle.h"

#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/traffic.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_sound.h"

namespace wf {

// Hands the driving and traffic component types to registerComponent, one call per type. The
// Traffic module that moves the cars needs no entry: the first car, light, junction or hum enabled
// adds it through Traffic::of.
void registerVehicleComponents() {
    registerComponent<Vehicle>();
    registerComponent<VehicleControls>();
    registerComponent<SteeringWheel>();
    registerComponent<DrivePath>();
    registerComponent<VehicleSound>();
    registerComponent<TrafficLoop>();
    registerComponent<TrafficCar>();
    registerComponent<TrafficLight>();
    registerComponent<TrafficJunction>();
    registerComponent<TrafficHum>();
}

}  // namespace wf
