// KeyBindings: the key table and its saved form.
#include "platform/input/key_bindings.h"

#include <algorithm>
#include <cctype>

#include "platform/input/gamepad.h"
#include "platform/store/pref_store.h"

namespace wf {

namespace {

// Keeps two tables, keyboard keys and pad controls, each mapping an action name to a list of
// control names, and mirrors them in the saved store. The built-in defaults fill both tables at
// construction, and load then replaces them with whatever the store holds. The two bind calls
// share one helper that edits a table, writes the changed entries and saves, while the capture
// calls wait for the next press and hand it to them. Each change raises version_, which tells
// callers to rebuild what they derived.
struct Default {
    const char* action;
    const char* keys;
    const char* pad;
};
// Arrows and WASD both drive, as players of any keyboard layout expect from a driving game; on
// the pad the triggers and the left stick drive, and the d-pad does too.
constexpr Default kDefaults[] = {
    {"throttle", "Up,W", "rt,up"},
    {"brake", "Down,S", "lt,down"},
    {"steerLeft", "Left,A", "leftx-,left"},
    {"steerRight", "Right,D", "leftx+,right"},
    {"handbrake", "Space", "a"},
    {"horn", "H", "b"},
    {"indicatorLeft", "I", "lb"},
    {"indicatorRight", "O", "rb"},
    {"lights", "L", "y"},
    {"engine", "E", "x"},
    {"pause", "Escape", "start"},
    {"hazard", "U", "ls"},
    {"camera", "C", "rs"},
    {"wipers", "V", "guide"},
    {"gear", "R", "back"},
};

// The pad controls that are accepted besides those gamepadButton knows, each with its title.
// isPadControl and padControlTitle both walk this list, so one new row serves both.
constexpr std::pair<const char*, const char*> kPadAnalog[] = {
    {"lt", "LT"},
    {"rt", "RT"},
    {"leftx-", "Stick left"},
    {"leftx+", "Stick right"},
    {"lefty-", "Stick up"},
    {"lefty+", "Stick down"},
};

// Moves both ends inwards past white space; for an all-blank string they meet and the result is
// empty. The cast matters because isspace is undefined for negative char values.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Cuts at commas, trims each piece and drops blank ones, so "Up, ,W" gives "Up" and "W".
std::vector<std::string> split(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
    // With no comma left, the piece runs to the end and start becomes size + 1, which ends the
    // loop. An empty list takes one pass and yields nothing.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string k = trim(list.substr(start, comma - start));
        if (!k.empty()) out.push_back(k);
        start = comma + 1;
    }
    return out;
}

bool sameKey(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since std::equal here trusts b to be as long as a.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Action names match exactly, case included. The pointer goes into the constant table, so it stays
// valid; an unknown action gives null.
const Default* defaultsOf(std::string_view action) {
    for (const Default& d : kDefaults)
        if (action == d.action) return &d;
    return nullptr;
}

// Reads every action's entry; a missing or empty one keeps the defaults.
void loadTable(KeyBindings::Table& table, const PrefStore& prefs,
               std::string (*prefKey)(std::string_view),
               std::vector<std::string> (*defaults)(std::string_view)) {
    // The function pointers prefKey and defaults are what make this serve both keys and pad
    // controls.
    table.clear();
    for (const std::string& a : KeyBindings::actions()) {
        std::vector<std::string> k;
        if (prefs.typeOf(prefKey(a)) == PrefType::String) k = split(prefs.getString(prefKey(a)));
        // The test is on the split result, so a saved string of only commas and blanks also falls
        // back to the defaults.
        table[a] = k.empty() ? defaults(a) : k;
    }
}

// Joins the list with commas, the form split reads back: {"Up", "W"} becomes "Up,W". It only sets
// the value; the caller must call save().
void saveEntry(KeyBindings::Table& table, PrefStore& prefs, const std::string& action,
               std::string (*prefKey)(std::string_view)) {
    std::string list;
    for (const std::string& k : table[action]) list += (list.empty() ? "" : ",") + k;
    prefs.setString(prefKey(action), list);
}

// `action` takes the one control `name`; an action that had it takes this action's old first
// control, so nothing is left without one.
void bindIn(KeyBindings::Table& table, PrefStore& prefs, std::string_view action,
            const std::string& name, std::string (*prefKey)(std::string_view)) {
    // This reference stays good while table[other] below may insert, because std::map does not
    // move its elements.
    auto& mine = table[std::string(action)];
    // Copied now because both the loop and the final assignment need the table's old state: mine
    // is overwritten only at the end.
    std::string oldFirst = mine.empty() ? "" : mine.front();
    for (const std::string& other : KeyBindings::actions()) {
        if (other == action) continue;
        auto& theirs = table[other];
        auto it = std::find_if(theirs.begin(), theirs.end(),
                               [&](const std::string& k) { return sameKey(k, name); });
        if (it == theirs.end()) continue;
        theirs.erase(it);
        // The old control is handed over only when the other list ran empty. With the defaults,
        // binding horn to "L" empties lights, which gets "H"; binding throttle to "S" leaves brake
        // with "Down", so nothing is handed over. The sameKey test stops the control just taken
        // from being given straight back.
        if (theirs.empty() && !oldFirst.empty() && !sameKey(oldFirst, name))
            theirs.push_back(oldFirst);
        saveEntry(table, prefs, other, prefKey);
    }
    // The whole list is replaced, not just its first entry: throttle on "Up,W" bound to "T" keeps
    // "T" alone.
    mine = {name};
    saveEntry(table, prefs, std::string(action), prefKey);
    prefs.save();
}

// Searches in the order of actions(), not the map's alphabetical order, so the earlier action wins
// if two hold the same control.
std::string actionIn(const KeyBindings::Table& table, std::string_view name) {
    for (const std::string& a : KeyBindings::actions())
        if (auto it = table.find(a); it != table.end())
            for (const std::string& k : it->second)
                if (sameKey(k, name)) return a;
    return "";
}

}  // namespace

bool KeyBindings::isKeyName(std::string_view name) {
    // The names SDL gives the keys of a common keyboard.
    static const char* const kNamed[] = {"Up",         "Down",
                                         "Left",       "Right",
                                         "Space",      "Return",
                                         "Escape",     "Tab",
                                         "Backspace",  "Delete",
                                         "Insert",     "Home",
                                         "End",        "PageUp",
                                         "PageDown",   "CapsLock",
                                         "Left Shift", "Right Shift",
                                         "Left Ctrl",  "Right Ctrl",
                                         "Left Alt",   "Right Alt",
                                         "Left GUI",   "Right GUI",
                                         "Menu",       "PrintScreen",
                                         "ScrollLock", "Pause",
                                         "Numlock",    "Keypad /",
                                         "Keypad *",   "Keypad -",
                                         "Keypad +",   "Keypad Enter",
                                         "Keypad .",   "`",
                                         "-",          "=",
                                         "[",          "]",
                                         "\\",         ";",
                                         "'",          ",",
                                         ".",          "/"};
    for (const char* k : kNamed)
        if (sameKey(k, name)) return true;
    if (name.size() == 1) return std::isalnum(static_cast<unsigned char>(name[0])) != 0;
    auto number = [](std::string_view digits, int lo, int hi) {
        // At most two digits keeps n below 100, so it cannot overflow; "F12" reaches here as "12"
        // and passes, "F100" fails.
        if (digits.empty() || digits.size() > 2) return false;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return n >= lo && n <= hi;
    };
    if ((name[0] == 'F' || name[0] == 'f') && number(name.substr(1), 1, 24)) return true;
    // Length eight leaves exactly one digit after the seven characters of "Keypad ".
    return name.size() == 8 && sameKey(name.substr(0, 7), "Keypad ") &&
           number(name.substr(7), 0, 9);
}

KeyBindings& KeyBindings::of(Engine& e) {
    if (auto* k = e.module<KeyBindings>()) return *k;
    auto& k = e.addModule(std::make_unique<KeyBindings>());
    // Only the first call reads the store; later calls return the existing module with its current
    // tables.
    k.load(e.prefs());
    return k;
}

KeyBindings::KeyBindings() {
    for (const std::string& a : actions()) {
        keys_[a] = defaultKeys(a);
        pads_[a] = defaultPadControls(a);
    }
}

const std::vector<std::string>& KeyBindings::actions() {
    // Built once and shared, so callers may keep the reference. The order is that of kDefaults.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (const Default& d : kDefaults) v.emplace_back(d.action);
        return v;
    }();
    return all;
}

bool KeyBindings::isAction(std::string_view action) {
    const auto& a = actions();
    return std::find(a.begin(), a.end(), action) != a.end();
}

std::vector<std::string> KeyBindings::defaultKeys(std::string_view action) {
    const Default* d = defaultsOf(action);
    return d ? split(d->keys) : std::vector<std::string>{};
}

std::vector<std::string> KeyBindings::defaultPadControls(std::string_view action) {
    const Default* d = defaultsOf(action);
    return d ? split(d->pad) : std::vector<std::string>{};
}

bool KeyBindings::isPadControl(std::string_view name) {
    if (gamepadButton(name)) return true;
    for (auto& [n, title] : kPadAnalog)
        if (name == n) return true;
    return false;
}

std::string KeyBindings::padControlTitle(std::string_view name) {
    // Buttons are looked up first, then the analog list ("rt" gives "RT"); an unknown name comes
    // back unchanged.
    if (const GamepadButtonInfo* b = gamepadButton(name)) return b->title;
    for (auto& [n, title] : kPadAnalog)
        if (name == n) return title;
    return std::string(name);
}

void KeyBindings::load(const PrefStore& prefs) {
    loadTable(keys_, prefs, &KeyBindings::prefKey, &KeyBindings::defaultKeys);
    loadTable(pads_, prefs, &KeyBindings::prefPadKey, &KeyBindings::defaultPadControls);
    // A saved pad entry from another version may name a control this one does not know.
    for (auto& [action, controls] : pads_) {
        // A list with one known control left keeps just that one; a list emptied here gets the
        // action's defaults.
        std::erase_if(controls, [](const std::string& c) { return !isPadControl(c); });
        if (controls.empty()) controls = defaultPadControls(action);
    }
    ++version_;
}

const std::vector<std::string>& KeyBindings::keys(std::string_view action) const {
    // The return is a reference, so an unknown action needs an empty list that outlives the call.
    static const std::vector<std::string> none;
    auto it = keys_.find(action);
    if (it != keys_.end()) return it->second;
    return none;
}

const std::vector<std::string>& KeyBindings::padControls(std::string_view action) const {
    static const std::vector<std::string> none;
    auto it = pads_.find(action);
    if (it != pads_.end()) return it->second;
    return none;
}

std::string KeyBindings::actionFor(std::string_view keyName) const {
    return actionIn(keys_, keyName);
}

std::string KeyBindings::actionForPad(std::string_view control) const {
    return actionIn(pads_, control);
}

bool KeyBindings::bind(PrefStore& prefs, std::string_view action, std::string_view keyName) {
    std::string key = trim(keyName);
    // A comma separates names in the saved form, so a key name containing one could not be read
    // back.
    if (!isAction(action) || key.empty() || key.find(',') != std::string::npos) return false;
    bindIn(keys_, prefs, action, key, &KeyBindings::prefKey);
    ++version_;
    return true;
}

bool KeyBindings::bindPad(PrefStore& prefs, std::string_view action, std::string_view control) {
    // The control is not trimmed as a key name is; it must already be a name isPadControl accepts.
    if (!isAction(action) || !isPadControl(control)) return false;
    bindIn(pads_, prefs, action, std::string(control), &KeyBindings::prefPadKey);
    ++version_;
    return true;
}

bool KeyBindings::captureKey(PrefStore& prefs, std::string_view keyName) {
    if (capturing_.empty()) return false;
    std::string action = std::move(capturing_);
    // A moved-from string has no guaranteed content, so the clear is what surely ends the wait.
    capturing_.clear();
    // Escape ends the wait without binding, so it can be assigned through bind but not by capture.
    if (!sameKey(keyName, "Escape")) bind(prefs, action, keyName);
    // Raised on a cancel too, and a second time after a successful bind, so compare versions for
    // difference rather than counting steps.
    ++version_;
    return true;
}

bool KeyBindings::capturePad(PrefStore& prefs, std::string_view control) {
    // An unknown control leaves the rebinding waiting, unlike captureKey, where any key ends it.
    if (capturing_.empty() || !isPadControl(control)) return false;
    std::string action = std::move(capturing_);
    capturing_.clear();
    bindPad(prefs, action, control);
    ++version_;
    return true;
}

void KeyBindings::resetToDefaults(PrefStore& prefs) {
    for (const std::string& a : actions()) {
        // The entries must go before load runs, since load finds the defaults by finding nothing
        // saved. It also raises version_.
        prefs.deleteKey(prefKey(a));
        prefs.deleteKey(prefPadKey(a));
    }
    prefs.save();
    load(prefs);
}

}  // namespace wf
