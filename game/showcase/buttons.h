// Buttons: the showcase's species picker. One handler per tree, bound to a row of labelled
// buttons: it moves the camera to that tree's viewing point, puts the tree back at its rest
// rotation, shows it and hides the others. The tree shown turns slowly, and a drag on the 3D
// view (not on a control) turns it by hand.
#pragma once

#include <array>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/ui/ui.h"

namespace wf {

class Buttons : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Buttons";

    // The species in handler order; `models` and `views` hold one entry each, in this order.
    static constexpr std::array<const char*, 11> kSpecies = {
        "Acacia", "Baobab", "Birch", "Cedar", "Cypress", "Elm",
        "Maple",  "Oak",    "Palm",  "Pine",  "Sycamore"};

    Table<SceneObject> models;  // the eleven trees
    Table<SceneObject> views;   // where the camera stands (position and rotation) for each
    Ref<SceneObject> camera;    // the showcase camera
    Ref<Text> title;            // the shown species' name
    float turnSpeed = 12;       // degrees per second while nobody holds the tree
    float dragTurn = 0.5f;      // degrees per canvas pixel of a drag
    int shownAtStart = 0;       // the species shown when the scene opens
    int current = -1;           // the species shown now; -1 before the first pick

    void Acacia() { pick(0); }
    void Baobab() { pick(1); }
    void Birch() { pick(2); }
    void Cedar() { pick(3); }
    void Cypress() { pick(4); }
    void Elm() { pick(5); }
    void Maple() { pick(6); }
    void Oak() { pick(7); }
    void Palm() { pick(8); }
    void Pine() { pick(9); }
    void Sycamore() { pick(10); }
    void Back();  // to the main menu

    // Shows species `index` (0..10) as its handler does.
    void pick(int index);
    bool dragging() const { return dragging_; }

    static void describe(Describe<Buttons>& d) {
        d.field("models", &Buttons::models).field("views", &Buttons::views);
        d.field("camera", &Buttons::camera).field("title", &Buttons::title);
        d.field("turnSpeed", &Buttons::turnSpeed).range(0, 360);
        d.field("dragTurn", &Buttons::dragTurn).range(0, 10);
        d.field("shownAtStart", &Buttons::shownAtStart).range(0, 10);
        d.field("current", &Buttons::current);
        d.handler("Acacia", &Buttons::Acacia).handler("Baobab", &Buttons::Baobab);
        d.handler("Birch", &Buttons::Birch).handler("Cedar", &Buttons::Cedar);
        d.handler("Cypress", &Buttons::Cypress).handler("Elm", &Buttons::Elm);
        d.handler("Maple", &Buttons::Maple).handler("Oak", &Buttons::Oak);
        d.handler("Palm", &Buttons::Palm).handler("Pine", &Buttons::Pine);
        d.handler("Sycamore", &Buttons::Sycamore).handler("Back", &Buttons::Back);
    }

    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;

  private:
    void stopDrag();
    std::vector<Quat> rest_;  // each tree's rotation as the scene placed it
    bool dragging_ = false;
    float lastX_ = 0;
};

}  // namespace wf
