// Input: the state of the virtual axes and buttons.
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace wf {

Input& Input::of(Engine& e) {
    if (auto* i = e.module<Input>()) return *i;
    return e.addModule(std::make_unique<Input>());
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
    float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    auto it = axes_.find(name);
    if (it == axes_.end()) axes_.emplace(std::string(name), v);
    else it->second = v;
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
    for (auto& [n, b] : buttons_) setButton(n, false);
}

void Input::frameEnd() {
    // Edges last one whole frame, so every update and lateUpdate of that frame sees them.
    for (auto& [n, b] : buttons_) b.pressed = b.released = false;
}

}  // namespace wf
