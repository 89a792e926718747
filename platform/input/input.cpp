// Input: the state of the virtual axes and buttons.
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace wf {

// Keeps axis values, held keys and button states by name, in one Input per engine that is created
// on first request. An axis is worked out when asked for, as the sum of its directly set value,
// each source's value and the held axis keys, limited to -1..1. Other keys are stored as buttons,
// whose pressed and released marks are set by a change and last until frameEnd, so frameEnd must
// run after the frame's readers.
Input& Input::of(Engine& e) {
    if (auto* i = e.module<Input>()) return *i;
    return e.addModule(std::make_unique<Input>());
}

namespace {

struct AxisKey {
    std::string_view key, axis;
    float push;
};
// Both steering directions have two key names, and each name is held separately.
constexpr AxisKey kAxisKeys[] = {
    {"throttle", "throttle", 1}, {"brake", "brake", 1}, {"left", "steer", -1},
    {"steerLeft", "steer", -1},  {"right", "steer", 1}, {"steerRight", "steer", 1},
};

const AxisKey* axisKey(std::string_view key) {
    for (const AxisKey& k : kAxisKeys)
        if (k.key == key) return &k;
    return nullptr;
}

// NaN and infinity become 0, so one bad reading cannot spoil the sums in axis().
float clean(float value) {
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    float v = it == axes_.end() ? 0.0f : it->second;
    for (auto& [src, values] : sources_)
        if (auto s = values.find(name); s != values.end()) v += s->second;
    // Each key counts once even when held under two names (left and steerLeft).
    float pushUp = 0, pushDown = 0;
    // The push is assigned, not added: left and steerLeft together give -1, and adding right gives
    // 0.
    for (auto& [key, down] : keys_) {
        const AxisKey* k = axisKey(key);
        if (!down || !k || k->axis != name) continue;
        if (k->push > 0)
            pushUp = k->push;
        else
            pushDown = k->push;
    }
    // A pad at 0.4 plus a held right key makes 1.4, which is limited to 1.
    return clean(v + pushUp + pushDown);
}

// A source's new value replaces its own earlier one and leaves other sources alone, so a device
// must write 0 to let go.
void Input::setAxisFrom(std::string_view source, std::string_view name, float value) {
    auto src = sources_.find(source);
    if (src == sources_.end())
        src = sources_.emplace(std::string(source), decltype(src->second){}).first;
    auto it = src->second.find(name);
    if (it == src->second.end())
        src->second.emplace(std::string(name), clean(value));
    else
        it->second = clean(value);
}

// Takes the names of axes, not of the keys that push them: "steer" is one, "left" is not.
bool Input::isAxis(std::string_view name) {
    return name == "throttle" || name == "brake" || name == "steer" || name == "handbrake" ||
           name == "lookX" || name == "lookY" || name == "lookDragX" || name == "lookDragY";
}

bool Input::isAxisKey(std::string_view key) {
    return axisKey(key) != nullptr;
}

// Axis keys are kept apart from buttons, so they never produce pressed or released marks; keyHeld
// makes the same split.
void Input::setKey(std::string_view key, bool down) {
    if (!axisKey(key)) {
        setButton(key, down);
        return;
    }
    auto it = keys_.find(key);
    if (it == keys_.end())
        keys_.emplace(std::string(key), down);
    else
        it->second = down;
}

bool Input::keyHeld(std::string_view key) const {
    if (!axisKey(key)) return held(key);
    auto it = keys_.find(key);
    return it != keys_.end() && it->second;
}

void Input::setAxis(std::string_view name, float value) {
    float v = clean(value);
    auto it = axes_.find(name);
    if (it == axes_.end())
        axes_.emplace(std::string(name), v);
    else
        it->second = v;
}

bool Input::held(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool Input::pressedThisFrame(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.pressed;
}

bool Input::releasedThisFrame(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.released;
}

// Only a real change sets a mark, so repeating the same state does nothing. A press and release
// within one frame leaves both marks set with the button up.
void Input::setButton(std::string_view name, bool down) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), ButtonState{}).first;
    ButtonState& b = it->second;
    if (down && !b.down) b.pressed = true;
    if (!down && b.down) b.released = true;
    b.down = down;
}

void Input::releaseAll() {
    for (auto& [n, v] : axes_) v = 0;
    sources_.clear();
    for (auto& [n, down] : keys_) down = false;
    // Goes through setButton so that held buttons get their released mark. The names already
    // exist, so nothing is inserted during the loop.
    for (auto& [n, b] : buttons_) setButton(n, false);
}

void Input::frameEnd() {
    // Edges last one whole frame, so every update and lateUpdate of that frame sees them.
    for (auto& [n, b] : buttons_) b.pressed = b.released = false;
}

}  // namespace wf
