// KeyBindings: which keyboard keys and which pad controls do which action. Players change them,
// so the tables live in the saved store ("Key.<action>" = key names separated by commas, as SDL
// names keys: "Up", "W", "Space", "Escape"; "Pad.<action>" = pad controls: "a", "lb", "rt",
// "up", "leftx-") and the window reads them rather than knowing any key or button itself.
//
// A pad control is a button of gamepadButtons() by name, a trigger ("lt", "rt") or a half of the
// left stick ("leftx-" left, "leftx+" right, "lefty-" up, "lefty+" down). The right stick looks
// around and is not bound.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace wf {

class PrefStore;

class KeyBindings : public EngineModule {
  public:
    KeyBindings();  // the default keys
    // Created on first use, with the bindings the engine's store remembers.
    static KeyBindings& of(Engine& e);

    // Every action that can be bound, in the order a settings list shows them. The axis ones
    // (throttle, brake, steerLeft, steerRight) are held keys; the rest are buttons of Input.
    static const std::vector<std::string>& actions();
    static bool isAction(std::string_view action);
    static std::string prefKey(std::string_view action) { return "Key." + std::string(action); }
    static std::vector<std::string> defaultKeys(std::string_view action);
    // A keyboard key as the window names it ("W", "Up", "Space", "Left Shift", "F5", "Keypad 4");
    // any case.
    static bool isKeyName(std::string_view name);
    // Keys the game reads by their own name as Input buttons, whatever the bindings say (Tab
    // shows and hides button groups).
    static bool isRawKey(std::string_view name) { return name == "Tab"; }

    // Reads every action from the store; a missing or empty entry keeps the default keys.
    void load(const PrefStore& prefs);

    // Binds `action` to the one key `keyName` and saves it. A key already doing something else
    // is swapped: that action takes this action's old first key, so nothing is left unbound.
    // False for an unknown action or an empty key name.
    bool bind(PrefStore& prefs, std::string_view action, std::string_view keyName);
    // Back to the default keys and pad controls, and the saved entries gone.
    void resetToDefaults(PrefStore& prefs);

    // --- the pad ---
    static std::string prefPadKey(std::string_view action) { return "Pad." + std::string(action); }
    static std::vector<std::string> defaultPadControls(std::string_view action);
    static bool isPadControl(std::string_view name);
    // As a player reads a control: "A", "RT", "D-pad up", "Stick left".
    static std::string padControlTitle(std::string_view name);
    // The same as bind, for a pad control: swapped with the action that had it.
    bool bindPad(PrefStore& prefs, std::string_view action, std::string_view control);
    const std::vector<std::string>& padControls(std::string_view action) const;
    std::string actionForPad(std::string_view control) const;  // "" for none

    // A player's rebinding: the next key pressed (as the window or a scenario names it) or the
    // next pad control pushed is bound to `action`; Escape leaves the binding as it was. "" when
    // no rebinding waits.
    void capture(std::string_view action) {
        capturing_ = isAction(action) ? std::string(action) : "";
    }
    const std::string& capturing() const { return capturing_; }
    // The key for the waiting rebinding: true when it took the key (bound, or cancelled by Escape).
    bool captureKey(PrefStore& prefs, std::string_view keyName);
    // The pad control for the waiting rebinding: true when it took it.
    bool capturePad(PrefStore& prefs, std::string_view control);

    const std::vector<std::string>& keys(std::string_view action) const;
    // The action a key does ("" for none); key names compare without regard to case.
    std::string actionFor(std::string_view keyName) const;
    // Grows on every change, so a caller can rebuild what it derived from the table.
    unsigned version() const { return version_; }

    using Table = std::map<std::string, std::vector<std::string>, std::less<>>;

  private:
    Table keys_, pads_;
    unsigned version_ = 0;
    std::string capturing_;
};

}  // namespace wf
