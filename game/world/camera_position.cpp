// CameraPosition: the field of view for the screen's shape.
#include "game/world/camera_position.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/device/device.h"

namespace wf {

float CameraPosition::verticalFor(float horizontalFoV, int width, int height) {
    if (width <= 0 || height <= 0) return horizontalFoV;  // a minimised window: keep the last
    double h = std::tan(double(horizontalFoV) * 0.856217 * 0.017453292);
    return float(2 * std::atan(h * double(height) / double(width)) * 57.29578);
}

void CameraPosition::start() {
    _camera.reset(object().get<Camera>());
}

void CameraPosition::update() {
    Device& d = engine().device();
    if (d.screenWidth() <= 0 || d.screenHeight() <= 0) return;
    _camera->fieldOfView = verticalFor(horizontalFoV, d.screenWidth(), d.screenHeight());
}

}  // namespace wf
