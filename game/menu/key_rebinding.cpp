// The settings' key list.
#include "game/menu/key_rebinding.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/input/key_bindings.h"

namespace wf {

// Lets the player pick a new key or pad control for an action and keeps the list's texts in step
// with the bindings. A row button calls its own numbered handler, which passes the row to
// rebind(), and that only tells KeyBindings which action is waiting. Nothing here hears the key
// press: update() asks KeyBindings each frame for the keys, the pad controls and the waiting
// action, and rewrites the texts that differ. A row number is an index into
// KeyBindings::actions(), so the order of the rows must match that list.
void KeyRebinding::describe(Describe<KeyRebinding>& d) {
    d.field("keyTexts", &KeyRebinding::keyTexts).field("hint", &KeyRebinding::hint);
    d.field("padTexts", &KeyRebinding::padTexts);
    // The rows bind these: a button handler takes no argument.
    d.handler("rebind0", &KeyRebinding::rebindN<0>)
        .handler("rebind1", &KeyRebinding::rebindN<1>)
        .handler("rebind2", &KeyRebinding::rebindN<2>)
        .handler("rebind3", &KeyRebinding::rebindN<3>)
        .handler("rebind4", &KeyRebinding::rebindN<4>)
        .handler("rebind5", &KeyRebinding::rebindN<5>)
        .handler("rebind6", &KeyRebinding::rebindN<6>)
        .handler("rebind7", &KeyRebinding::rebindN<7>)
        .handler("rebind8", &KeyRebinding::rebindN<8>)
        .handler("rebind9", &KeyRebinding::rebindN<9>)
        .handler("rebind10", &KeyRebinding::rebindN<10>)
        .handler("rebind11", &KeyRebinding::rebindN<11>)
        .handler("rebind12", &KeyRebinding::rebindN<12>)
        .handler("rebind13", &KeyRebinding::rebindN<13>)
        .handler("rebind14", &KeyRebinding::rebindN<14>)
        .handler("ResetKeys", &KeyRebinding::ResetKeys);
}

std::string KeyRebinding::actionTitle(const std::string& action) {
    static const std::pair<const char*, const char*> kTitles[] = {
        {"throttle", "Accelerate"},
        {"brake", "Brake / reverse"},
        {"steerLeft", "Steer left"},
        {"steerRight", "Steer right"},
        {"handbrake", "Handbrake"},
        {"horn", "Horn"},
        {"indicatorLeft", "Left indicator"},
        {"indicatorRight", "Right indicator"},
        {"lights", "Headlights"},
        {"engine", "Engine"},
        {"pause", "Pause"},
        {"hazard", "Hazard lights"},
        {"camera", "Camera"},
        {"wipers", "Wipers"},
        {"gear", "Drive / reverse gear"}};
    // Compares by content, so the order of the titles is free and need not match the rows.
    for (auto& [a, t] : kTitles)
        if (action == a) return t;
    // An action without a title is shown under its own name, so a new one still gets a readable
    // row.
    return action;
}

void KeyRebinding::rebind(int row) {
    const auto& actions = KeyBindings::actions();
    // A row past the end of the actions does nothing; with 12 actions, rebind12 to rebind14 have
    // no effect.
    if (row < 0 || row >= int(actions.size())) return;
    KeyBindings::of(engine()).capture(actions[size_t(row)]);
}

// Leaves the texts alone; the next update() reads the restored bindings and redraws the rows.
void KeyRebinding::ResetKeys() {
    KeyBindings& k = KeyBindings::of(engine());
    k.capture("");
    k.resetToDefaults(engine().prefs());
}

void KeyRebinding::update() {
    KeyBindings& k = KeyBindings::of(engine());
    const auto& actions = KeyBindings::actions();
    // Stops at the shorter of the two lists, so spare rows keep their scene text and spare actions
    // go unshown.
    for (int i = 0; i < keyTexts.size() && i < int(actions.size()); ++i) {
        Text* t = keyTexts.tryGet(i);
        if (!t) continue;
        const std::string& a = actions[size_t(i)];
        std::string keys;
        // The separator goes before every key but the first: keys W and Up give "Accelerate: W,
        // Up".
        for (const std::string& key : k.keys(a)) keys += (keys.empty() ? "" : ", ") + key;
        std::string line = actionTitle(a) + ": " + (k.capturing() == a ? "press a key..." : keys);
        // The move comes after the comparison because it empties line.
        if (t->text != line) t->text = std::move(line);
    }
    for (int i = 0; i < padTexts.size() && i < int(actions.size()); ++i) {
        Text* t = padTexts.tryGet(i);
        if (!t) continue;
        const std::string& a = actions[size_t(i)];
        std::string line;
        for (const std::string& c : k.padControls(a))
            line += (line.empty() ? "" : ", ") + KeyBindings::padControlTitle(c);
        // Replaces the controls instead of adding to them, as the key row beside it already says
        // "press a key...".
        if (k.capturing() == a) line = "or a pad button...";
        if (t->text != line) t->text = std::move(line);
    }
    if (Text* h = hint.get()) {
        std::string line =
            k.capturing().empty()
                ? "Click or press Return or A on an action, then press its new key or pad button."
                : "Press the new key or pad button for " + actionTitle(k.capturing()) +
                      " (Escape keeps the old one).";
        if (h->text != line) h->text = std::move(line);
    }
}

}  // namespace wf
