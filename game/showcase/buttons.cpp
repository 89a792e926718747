// Buttons: picking, turning and dragging the showcase's trees.
#include "game/showcase/buttons.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/pointer.h"

namespace wf {

// Shows one model of a table at a time and turns it. awake records the rotations that pick later
// restores, so it has to run before the first pick. Each change of model goes through pick, which
// sets current; update then turns that model by the pointer during a drag and by the clock
// otherwise. pick, Back and onDisable all end a running drag through stopDrag.
void Buttons::awake() {
    rest_.clear();
    for (int i = 0; i < models.size(); ++i) {
        SceneObject* m = models.tryGet(i);
        // An empty slot still gets an entry, so rest_ keeps the same indexes as models.
        rest_.push_back(m ? m->localRotation() : Quat{});
    }
}

void Buttons::start() {
    if (current < 0) pick(shownAtStart);
}

void Buttons::pick(int index) {
    if (index < 0 || index >= int(kSpecies.size())) return;
    if (models.size() != int(kSpecies.size()) || views.size() != int(kSpecies.size()))
        Log::warn("Buttons: the showcase has " + std::to_string(models.size()) + " models and " +
                      std::to_string(views.size()) + " views for " +
                      std::to_string(kSpecies.size()) + " species",
                  "showcase");
    // A drag begun on the previous model must not go on turning the new one.
    stopDrag();
    // Views first, so a scene missing the tree still frames where it should stand.
    SceneObject& view = views[index];
    camera->setPosition(view.position());
    camera->setRotation(view.rotation());
    for (int i = 0; i < models.size(); ++i)
        if (SceneObject* m = models.tryGet(i); m && i != index) m->setActive(false);
    SceneObject& shown = models[index];
    shown.setLocalRotation(rest_.at(size_t(index)));
    shown.setActive(true);
    if (title) title->text = kSpecies[size_t(index)];
    current = index;
}

void Buttons::Back() {
    stopDrag();
    engine().scenes().loadScene("MainMenu");
}

void Buttons::update() {
    SceneObject* shown = current >= 0 ? models.tryGet(current) : nullptr;
    if (!shown) return;
    Pointer& p = Pointer::of(engine());
    // A press on the 3D view, not on any control, takes hold of the tree.
    bool overView = p.inside() && !uiControlAt(engine(), p.x(), p.y());
    if (overView && !p.held()) p.offerGrab();
    // Only the frame of the press can start a drag, so a press that began on a control and slid
    // onto the view takes hold of nothing.
    if (!dragging_ && p.pressedThisFrame() && overView) {
        dragging_ = true;
        lastX_ = p.x();
        p.beginDrag();
    }
    if (dragging_ && !p.held()) stopDrag();
    float turn = 0;
    if (dragging_) {
        // Measured from the last frame, not from the press: 20 pixels at 0.5 turn the tree 10
        // degrees.
        turn = (p.x() - lastX_) * dragTurn;
        lastX_ = p.x();
    } else {
        turn = float(engine().clock().deltaTime()) * turnSpeed;
    }
    // Multiplying from the left turns the tree about its parent's vertical axis, so a tilted tree
    // keeps its tilt.
    if (turn != 0)
        shown->setLocalRotation(Quat::axisAngle({0, 1, 0}, turn) * shown->localRotation());
}

void Buttons::onDisable() {
    stopDrag();
}

void Buttons::stopDrag() {
    if (!dragging_) return;
    dragging_ = false;
    Pointer::of(engine()).endDrag();
}

}  // namespace wf
