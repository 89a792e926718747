// Small wiring pieces for scene files: show/hide an object from a button, call handlers when a
// scene starts or an object is shown, and let one object's shown flag follow another's.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

// Handlers "show", "hide" and "toggle" acting on its own object, for closing panels.
class ActiveToggle : public Component {
  public:
    static constexpr const char* kTypeName = "ActiveToggle";
    void show() { object().setActive(true); }
    void hide() { object().setActive(false); }
    void toggle() { object().setActive(!object().activeSelf()); }
    static void describe(Describe<ActiveToggle>& d) {
        d.handler("show", &ActiveToggle::show).handler("hide", &ActiveToggle::hide);
        d.handler("toggle", &ActiveToggle::toggle);
    }
};

// Handler "open": loads the scene `scene` names, for a button that leads to another scene.
class SceneLink : public Component {
  public:
    static constexpr const char* kTypeName = "SceneLink";
    std::string scene;
    static void describe(Describe<SceneLink>& d) {
        d.field("scene", &SceneLink::scene).handler("open", &SceneLink::open);
    }
    void open();
};

// Calls its bindings once, in its first frame (after every awake of the scene).
class SceneEvents : public Behaviour {
  public:
    static constexpr const char* kTypeName = "SceneEvents";
    std::vector<HandlerBinding> onStart;
    static void describe(Describe<SceneEvents>& d) { d.field("onStart", &SceneEvents::onStart); }
    void start() override {
        for (auto& b : onStart) callBinding(b, "SceneEvents");
    }
};

// Calls its bindings each time its object is shown (onShow) or hidden (onHide), so content can
// hang looks on the switches the game flips.
class EnableEvents : public Behaviour {
  public:
    static constexpr const char* kTypeName = "EnableEvents";
    std::vector<HandlerBinding> onShow, onHide;
    static void describe(Describe<EnableEvents>& d) {
        d.field("onShow", &EnableEvents::onShow).field("onHide", &EnableEvents::onHide);
    }
    void onEnable() override {
        for (auto& b : onShow) callBinding(b, "EnableEvents");
    }
    void onDisable() override {
        // A scene going down hides everything in turn: targets already gone are skipped.
        for (auto& b : onHide)
            if (b.target) callBinding(b, "EnableEvents");
    }
};

// Keeps `target` shown exactly while `source` is switched on (its own flag, whatever its
// parents), except while `unlessShown` is visible. Lives on an object that stays shown, checked
// after every frame's updates; lets a switch under a hidden rig drive a look elsewhere.
class ShowWith : public Behaviour {
  public:
    static constexpr const char* kTypeName = "ShowWith";
    Ref<SceneObject> source, target, unlessShown;
    static void describe(Describe<ShowWith>& d) {
        d.field("source", &ShowWith::source).field("target", &ShowWith::target);
        d.field("unlessShown", &ShowWith::unlessShown);
    }
    void start() override { sync(); }
    void lateUpdate() override { sync(); }

  private:
    void sync() {
        SceneObject* t = target.get();
        SceneObject* s = source.get();
        if (!t) return;
        bool on = s && s->activeSelf();
        if (SceneObject* u = unlessShown.get(); u && u->activeInHierarchy()) on = false;
        if (t->activeSelf() != on) t->setActive(on);
    }
};

}  // namespace wf
