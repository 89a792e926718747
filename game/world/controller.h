// Controller: a mouse-driven viewer: "Fire1" held turns its object about its vertical axis by
// the mouse's x movement, the right or middle button pans `_camera`, the wheel moves it 5 units
// along its view.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/render/camera.h"

namespace wf {

class Controller : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Controller";

    Ref<Camera> _camera;
    static constexpr float kWheelStep = 5;  // units per wheel notch

    void update() override;

    static void describe(Describe<Controller>& d) { d.field("_camera", &Controller::_camera); }
};

}  // namespace wf
