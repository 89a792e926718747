// DashboardGear: the package's gear selector on the dashboard. It acts on the vehicle being
// driven (Vehicle::active); with none driven it throws, so a caller's catch-all sees the failure.
#pragma once

#include "platform/core/engine.h"

namespace wf {

class DashboardGear {
  public:
    static void drive(Engine& engine);    // forward gear
    static void reverse(Engine& engine);  // reverse gear
};

}  // namespace wf
