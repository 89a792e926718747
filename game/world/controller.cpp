// Controller: the viewer's mouse handling.
#include "game/world/controller.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace wf {

// Applies one frame's mouse input to the object's rotation and the camera's position.
void Controller::update() {
    Input& in = Input::of(engine());
    float mx = in.axis("Mouse X"), my = in.axis("Mouse Y");
    SceneObject& self = object();
    if (in.held("Fire1"))
        self.setLocalRotation(self.localRotation() * Quat::axisAngle({0, 1, 0}, mx));
    SceneObject& cam = _camera->object();
    if (in.held("Mouse1") || in.held("Mouse2")) {
        // Turned by the camera's rotation, the step follows the camera's own right and up axes.
        Vec3 step = cam.rotation() * Vec3{mx, my, 0};
        cam.setPosition(cam.position() + step);
    }
    // Only the sign counts: 0.1 and 0.3 both move the camera by kWheelStep.
    float wheel = in.axis("Mouse ScrollWheel");
    if (wheel < 0)
        cam.setPosition(cam.position() - cam.forward() * kWheelStep);
    else if (wheel > 0)
        cam.setPosition(cam.position() + cam.forward() * kWheelStep);
}

}  // namespace wf
