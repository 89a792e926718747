// ScriptRunner: what a player's hands do: taps on controls, the mouse, keys, a game pad, the
// script's own axes and the autopilot.
#include "app/script_args.h"
#include "app/script_runner.h"
#include "platform/core/engine.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/key_bindings.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_focus.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

namespace {

// The pad a scenario holds: its buttons as the lines left them, fed as the window feeds a pad.
struct ScriptPad : EngineModule {
    GamepadState state;
    GamepadFeed feed;
    static ScriptPad& of(Engine& e) {
        if (auto* p = e.module<ScriptPad>()) return *p;
        return e.addModule(std::make_unique<ScriptPad>());
    }
};

}  // namespace

std::string ScriptRunner::padControl(const ScriptLine& l, PadControl& out) {
    out = PadControl{};
    if (const GamepadButtonInfo* b = gamepadButton(l.args[1])) {
        if (l.args[2] != "down" && l.args[2] != "up") return "wants down or up";
        out.button = b;
        out.value = l.args[2] == "down" ? 1.0f : 0.0f;
        return "";
    }
    if (const GamepadAxisInfo* a = gamepadAxis(l.args[1])) {
        bool trigger = l.args[1] == "lt" || l.args[1] == "rt";
        double v;
        if (!toDouble(l.args[2], v) || v < (trigger ? 0 : -1) || v > 1)
            return trigger ? "wants a trigger value from 0 to 1"
                           : "wants a stick value from -1 to 1";
        out.axis = a;
        out.value = float(v);
        return "";
    }
    std::string names;
    for (const GamepadButtonInfo& b : gamepadButtons()) names += std::string(" ") + b.name;
    for (const GamepadAxisInfo& a : gamepadAxes()) names += std::string(" ") + a.name;
    return "no pad button or axis '" + l.args[1] + "'; there are" + names;
}

void ScriptRunner::addInputCommands() {
    // A control reacts only while visible and interactable, and only to a finger that reaches
    // it: the tap lands on its centre, through the same hit test as the window's pointer.
    auto control = [](ScriptRunner& r, const std::string& target, auto* tag,
                      std::string& err) -> std::remove_pointer_t<decltype(tag)>* {
        using T = std::remove_pointer_t<decltype(tag)>;
        SceneObject* o = r.resolve(target, err);
        if (!o) return nullptr;
        T* c = o->get<T>();
        if (!c) {
            err = o->path() + " has no " + T::kTypeName;
            return nullptr;
        }
        if (!o->activeInHierarchy()) {
            err = o->path() + " is hidden";
            return nullptr;
        }
        if (!c->canReact()) {
            err = o->path() + " is not interactable";
            return nullptr;
        }
        UiTap tap = uiTapOn(r.engine(), *o);
        if (!tap.reaches) {
            err = tap.why;
            return nullptr;
        }
        return c;
    };
    addCommand("click", 1, 1, [control](ScriptRunner& r, const ScriptLine& l) -> std::string {
        std::string err;
        Button* b = control(r, l.args[1], static_cast<Button*>(nullptr), err);
        if (!b) return err;
        b->pointerDown();
        b->pointerUp();
        b->click();
        return "";
    });
    addCommand("hold", 2, 2, [control](ScriptRunner& r, const ScriptLine& l) -> std::string {
        double s;
        if (!toSeconds(l.args[2], s)) return kSecondsRange;
        std::string err;
        Selectable* c = control(r, l.args[1], static_cast<Selectable*>(nullptr), err);
        if (!c) return err;
        Ref<Selectable> held(c);
        c->pointerDown();
        r.step(framesFor(s));
        if (held) held->pointerUp();
        return "";
    });
    addCommand("slide", 2, 2, [control](ScriptRunner& r, const ScriptLine& l) -> std::string {
        double v;
        if (!toDouble(l.args[2], v)) return "wants a number";
        std::string err;
        Slider* c = control(r, l.args[1], static_cast<Slider*>(nullptr), err);
        if (!c) return err;
        c->slide(float(v));
        return "";
    });
    addCommand("type", 2, 2, [control](ScriptRunner& r, const ScriptLine& l) -> std::string {
        std::string err;
        InputField* c = control(r, l.args[1], static_cast<InputField*>(nullptr), err);
        if (!c) return err;
        c->type(l.args[2]);
        return "";
    });
    // The mouse as the cursor picture reads it: "pointer X Y" (canvas pixels), "pointer down",
    // "pointer up", "pointer leave". A press on a slider's knob holds it, as in the window.
    addCommand("pointer", 1, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        Pointer& p = Pointer::of(r.engine());
        if (l.args.size() == 3) {
            double x, y;
            if (!toDouble(l.args[1], x) || !toDouble(l.args[2], y))
                return "wants X Y on the 1280x720 canvas";
            p.moveTo(float(x), float(y));
            return "";
        }
        const std::string& a = l.args[1];
        if (a == "down") {
            p.press();
            SceneObject* o = p.inside() ? uiControlAt(r.engine(), p.x(), p.y()) : nullptr;
            if (auto* s = o ? o->get<Slider>() : nullptr; s && s->canReact())
                p.holdControl(*o, true);
        } else if (a == "up") {
            p.release();
        } else if (a == "leave") {
            p.leave();
        } else {
            return "wants X Y, down, up or leave";
        }
        return "";
    });
    // Keys and axes go in as held keys and a script's own axis source, so a window polling
    // its keyboard every frame does not undo them.
    addCommand("key", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        const std::string& name = l.args[1];
        if (l.args[2] != "down" && l.args[2] != "up") return "wants down or up";
        bool down = l.args[2] == "down";
        // An action by name, or a key of the keyboard doing what the bindings make it do; "look"
        // is the right mouse button held to look around.
        if (Input::isAxisKey(name) || KeyBindings::isAction(name) || name == "look") {
            Input::of(r.engine()).setKey(name, down);
            return "";
        }
        if (!KeyBindings::isKeyName(name)) {
            std::string all;
            for (const std::string& a : KeyBindings::actions())
                all += (all.empty() ? "" : ", ") + a;
            return "no key or action '" + name + "'; actions: left, right, " + all +
                   "; keys as the keyboard names them: W, Up, Space, Escape, F5, ...";
        }
        // As in the window: a waiting rebinding takes the key, then the UI's keys work the focus
        // while there is something to press.
        if (down && KeyBindings::of(r.engine()).captureKey(r.engine().prefs(), name)) return "";
        if (down && UiFocus::of(r.engine()).keyDown(name, false)) return "";
        std::string action = KeyBindings::of(r.engine()).actionFor(name);
        if (!action.empty()) Input::of(r.engine()).setKey(action, down);
        if (KeyBindings::isRawKey(name)) Input::of(r.engine()).setButton(name, down);
        return "";
    });
    // A game pad's button or axis, through the same focus and pad mapping as a real pad in the
    // window (a window run sends it through a virtual game controller instead).
    addCommand("pad", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        PadControl c;
        if (std::string e = padControl(l, c); !e.empty()) return e;
        ScriptPad& pad = ScriptPad::of(r.engine());
        if (c.button)
            pad.state.*(c.button->member) = c.value != 0;
        else
            pad.state.*(c.axis->member) = c.value;
        GamepadState fed = pad.state;
        UiFocus::of(r.engine()).padFrame(fed);
        pad.feed.apply(Input::of(r.engine()), {fed}, KeyBindings::of(r.engine()));
        return "";
    });
    addCommand("axis", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        if (!Input::isAxis(l.args[1]))
            return "no axis '" + l.args[1] +
                   "'; axes: throttle, brake, steer, handbrake, lookX, lookY, lookDragX, lookDragY";
        double v;
        if (!toDouble(l.args[2], v) || v < -1 || v > 1) return "wants a value from -1 to 1";
        Input::of(r.engine()).setAxisFrom("script", l.args[1], float(v));
        return "";
    });
    addCommand("drive", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        if (l.args[1] == "off") {
            if (Autopilot* a = Autopilot::find(r.engine())) a->disengage();
            return "";
        }
        if (l.args[1] != "autopilot") return "wants autopilot or off";
        if (!Vehicle::active(r.engine())) return "no vehicle is being driven";
        if (!DrivePath::current(r.engine())) return "no drive path is shown";
        Autopilot::of(r.engine()).engage();
        return "";
    });
}

}  // namespace wf
