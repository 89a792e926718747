// ChaseCamera: keeps its object (the camera rig) behind and above a target, following smoothly.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class ChaseCamera : public Behaviour {
  public:
    static constexpr const char* kTypeName = "ChaseCamera";

    // The bus; when none is set, the first visible object tagged "Player" (the bus driven).
    Ref<SceneObject> target;
    float distance = 8;       // metres behind the target
    float height = 3;         // metres above it
    float lookHeight = 1.5f;  // the point above the target the camera looks at
    float smoothing = 6;      // 1/s; higher follows more tightly
    static void describe(Describe<ChaseCamera>& d) {
        d.field("target", &ChaseCamera::target).field("distance", &ChaseCamera::distance);
        d.field("height", &ChaseCamera::height).field("lookHeight", &ChaseCamera::lookHeight);
        d.field("smoothing", &ChaseCamera::smoothing);
    }

    void lateUpdate() override;
    void snap();  // jumps to the follow position at once (after a teleport)

  private:
    SceneObject* followed();
};

}  // namespace wf
