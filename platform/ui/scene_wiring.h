// Small wiring pieces for scene files: show/hide an object from a button, and call handlers when
// a scene starts.
#pragma once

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

}  // namespace wf
