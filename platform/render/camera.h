// Camera: a view into the scene. The frontend draws through the active camera (the highest depth
// among visible cameras without a target panel) and into target panels for the others
// (minimap, side mirrors).
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace wf {

class Camera : public Component {
  public:
    static constexpr const char* kTypeName = "Camera";
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    int depth = 0;
    Color clearColor{0.45f, 0.62f, 0.85f, 1};
    Ref<SceneObject> targetPanel;  // a UI object to draw into instead of the screen
    bool mirror = false;  // the panel shows the picture flipped left to right, as a mirror does
    static void describe(Describe<Camera>& d) {
        d.field("fieldOfView", &Camera::fieldOfView).between(0, 180);
        d.field("nearClip", &Camera::nearClip).above(0, 1e5);
        d.field("farClip", &Camera::farClip).above(0, 1e7).field("depth", &Camera::depth);
        d.field("clearColor", &Camera::clearColor).field("targetPanel", &Camera::targetPanel);
        d.field("mirror", &Camera::mirror);
    }

    // The screen's camera: the highest depth among enabled cameras without a target panel in
    // active objects (of one depth, the first enabled).
    static Camera* active(const Engine& e);
    void onEnable() override;
    void onDisable() override;
};

void registerRenderComponents();

}  // namespace wf
