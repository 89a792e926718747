// KeyBindings: the key table and its saved form.
#include "platform/input/key_bindings.h"

#include <algorithm>
#include <cctype>

#include "platform/store/pref_store.h"

namespace wf {

namespace {

struct Default {
    const char* action;
    const char* keys;
};
// Arrows and WASD both drive, as players of any keyboard layout expect from a driving game.
constexpr Default kDefaults[] = {
    {"throttle", "Up,W"},   {"brake", "Down,S"}, {"steerLeft", "Left,A"}, {"steerRight", "Right,D"},
    {"handbrake", "Space"}, {"horn", "H"},       {"indicatorLeft", "I"},  {"indicatorRight", "O"},
    {"lights", "L"},        {"engine", "E"},     {"pause", "Escape"},     {"hazard", "U"},
    {"camera", "C"},        {"wipers", "V"},     {"gear", "R"},
};

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> split(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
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
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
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
        if (digits.empty() || digits.size() > 2) return false;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return n >= lo && n <= hi;
    };
    if ((name[0] == 'F' || name[0] == 'f') && number(name.substr(1), 1, 24)) return true;
    return name.size() == 8 && sameKey(name.substr(0, 7), "Keypad ") &&
           number(name.substr(7), 0, 9);
}

KeyBindings& KeyBindings::of(Engine& e) {
    if (auto* k = e.module<KeyBindings>()) return *k;
    auto& k = e.addModule(std::make_unique<KeyBindings>());
    k.load(e.prefs());
    return k;
}

KeyBindings::KeyBindings() {
    for (const std::string& a : actions()) keys_[a] = defaultKeys(a);
}

const std::vector<std::string>& KeyBindings::actions() {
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
    for (const Default& d : kDefaults)
        if (action == d.action) return split(d.keys);
    return {};
}

void KeyBindings::load(const PrefStore& prefs) {
    keys_.clear();
    for (const std::string& a : actions()) {
        std::vector<std::string> k;
        if (prefs.typeOf(prefKey(a)) == PrefType::String) k = split(prefs.getString(prefKey(a)));
        keys_[a] = k.empty() ? defaultKeys(a) : k;
    }
    ++version_;
}

const std::vector<std::string>& KeyBindings::keys(std::string_view action) const {
    static const std::vector<std::string> none;
    auto it = keys_.find(action);
    if (it != keys_.end()) return it->second;
    return none;
}

std::string KeyBindings::actionFor(std::string_view keyName) const {
    for (const std::string& a : actions())
        for (const std::string& k : keys(a))
            if (sameKey(k, keyName)) return a;
    return "";
}

bool KeyBindings::bind(PrefStore& prefs, std::string_view action, std::string_view keyName) {
    std::string key = trim(keyName);
    if (!isAction(action) || key.empty() || key.find(',') != std::string::npos) return false;
    auto& mine = keys_[std::string(action)];
    std::string oldFirst = mine.empty() ? "" : mine.front();
    for (const std::string& other : actions()) {
        if (other == action) continue;
        auto& theirs = keys_[other];
        auto it = std::find_if(theirs.begin(), theirs.end(),
                               [&](const std::string& k) { return sameKey(k, key); });
        if (it == theirs.end()) continue;
        theirs.erase(it);
        if (theirs.empty() && !oldFirst.empty() && !sameKey(oldFirst, key))
            theirs.push_back(oldFirst);
        save(prefs, other);
    }
    mine = {key};
    save(prefs, std::string(action));
    prefs.save();
    ++version_;
    return true;
}

bool KeyBindings::captureKey(PrefStore& prefs, std::string_view keyName) {
    if (capturing_.empty()) return false;
    std::string action = std::move(capturing_);
    capturing_.clear();
    if (!sameKey(keyName, "Escape")) bind(prefs, action, keyName);
    ++version_;
    return true;
}

void KeyBindings::resetToDefaults(PrefStore& prefs) {
    for (const std::string& a : actions()) prefs.deleteKey(prefKey(a));
    prefs.save();
    load(prefs);
}

void KeyBindings::save(PrefStore& prefs, const std::string& action) {
    std::string list;
    for (const std::string& k : keys_[action]) list += (list.empty() ? "" : ",") + k;
    prefs.setString(prefKey(action), list);
}

}  // namespace wf
