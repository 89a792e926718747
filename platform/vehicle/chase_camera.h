// ChaseCamera: keeps its object (the camera rig) behind and above a target, following smoothly,
// at one of two distances (the far chase and the near chase), and lets the player look around
// the target: a held stick turns the view towards where it points, a mouse drag turns it by the
// drag; let go, and the view springs back behind the target.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"

namespace wf {

class ChaseCamera : public Behaviour {
  public:
    static constexpr const char* kTypeName = "ChaseCamera";

    // The bus; when none is set, the first visible object tagged "Player" (the bus driven), kept
    // while it stays visible and tagged.
    Ref<SceneObject> target;
    float distance = 8;       // metres behind the target
    float height = 3;         // metres above it
    float lookHeight = 1.5f;  // the point above the target the camera looks at
    float smoothing = 6;      // 1/s; higher follows more tightly
    // The near chase: used instead of distance and height while nearView is on.
    float nearDistance = 10.5f;
    float nearHeight = 4.6f;
    bool nearView = false;
    // Looking around, read from Input: lookX/lookY (a stick), lookDragX/lookDragY while "look"
    // is held (the mouse).
    float lookStickYaw = 150;      // degrees round the target at a full push sideways
    float lookStickPitch = 30;     // degrees up or down at a full push
    float lookDragDegrees = 0.3f;  // degrees per pixel of mouse drag
    float lookReturn = 4;          // 1/s; how fast the view springs back when let go
    // Where the view is turned now: degrees round the target (positive: towards its right
    // side) and up (positive: from higher). 0, 0 is straight behind.
    float lookYaw = 0, lookPitch = 0;
    static constexpr float kMaxPitch = 40, kMinPitch = -15;

    static void describe(Describe<ChaseCamera>& d) {
        d.field("target", &ChaseCamera::target).field("distance", &ChaseCamera::distance);
        d.field("height", &ChaseCamera::height).field("lookHeight", &ChaseCamera::lookHeight);
        d.field("smoothing", &ChaseCamera::smoothing);
        d.field("nearDistance", &ChaseCamera::nearDistance)
            .field("nearHeight", &ChaseCamera::nearHeight)
            .field("nearView", &ChaseCamera::nearView);
        d.field("lookStickYaw", &ChaseCamera::lookStickYaw)
            .field("lookStickPitch", &ChaseCamera::lookStickPitch)
            .field("lookDragDegrees", &ChaseCamera::lookDragDegrees)
            .field("lookReturn", &ChaseCamera::lookReturn);
        d.field("lookYaw", &ChaseCamera::lookYaw).field("lookPitch", &ChaseCamera::lookPitch);
    }

    void lateUpdate() override;
    void snap();  // jumps to the follow position at once (after a teleport)

  private:
    SceneObject* followed();
    Vec3 followGoal(const SceneObject& t) const;  // behind the target, not turned
    void look(float dt);                          // lookYaw/lookPitch from this frame's input
    void place(const SceneObject& t);             // the rig at follow_, turned by the look
    Vec3 follow_;
    bool following_ = false;
    Ref<SceneObject> found_;
};

}  // namespace wf
