// The dashboard's gear selector.
#include "platform/vehicle/dashboard_gear.h"

#include <stdexcept>

#include "platform/vehicle/vehicle.h"

namespace wf {

namespace {
// Passes a gear choice on to the vehicle active at the moment of the call, looked up afresh each
// time, so no pointer is kept across a change of vehicle.
Vehicle& driven(Engine& engine) {
    Vehicle* v = Vehicle::active(engine);
    if (!v) throw std::runtime_error("gear selector: no vehicle is being driven");
    return *v;
}
}  // namespace

void DashboardGear::drive(Engine& engine) {
    driven(engine).driveGear();
}
void DashboardGear::reverse(Engine& engine) {
    driven(engine).reverseGear();
}

}  // namespace wf
