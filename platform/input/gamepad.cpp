// Gamepad: pads into Input.
#include "platform/input/gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"

namespace wf {

const std::vector<GamepadButtonInfo>& gamepadButtons() {
    using G = GamepadState;
    static const std::vector<GamepadButtonInfo> all = {
        {"a", "A", &G::a},
        {"b", "B", &G::b},
        {"x", "X", &G::x},
        {"y", "Y", &G::y},
        {"back", "Back", &G::back},
        {"guide", "Guide", &G::guide},
        {"start", "Start", &G::start},
        {"ls", "Left stick click", &G::leftStick},
        {"rs", "Right stick click", &G::rightStick},
        {"lb", "LB", &G::leftShoulder},
        {"rb", "RB", &G::rightShoulder},
        {"up", "D-pad up", &G::dpadUp},
        {"down", "D-pad down", &G::dpadDown},
        {"left", "D-pad left", &G::dpadLeft},
        {"right", "D-pad right", &G::dpadRight},
    };
    return all;
}

const std::vector<GamepadAxisInfo>& gamepadAxes() {
    using G = GamepadState;
    static const std::vector<GamepadAxisInfo> all = {
        {"leftx", &G::leftX},   {"lefty", &G::leftY},    {"rightx", &G::rightX},
        {"righty", &G::rightY}, {"lt", &G::triggerLeft}, {"rt", &G::triggerRight},
    };
    return all;
}

const GamepadButtonInfo* gamepadButton(std::string_view name) {
    for (const GamepadButtonInfo& b : gamepadButtons())
        if (name == b.name) return &b;
    return nullptr;
}

const GamepadAxisInfo* gamepadAxis(std::string_view name) {
    for (const GamepadAxisInfo& a : gamepadAxes())
        if (name == a.name) return &a;
    return nullptr;
}

float stickWithDeadZone(float v, float deadZone) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1.0f, 1.0f);
    float m = std::abs(v);
    if (m <= deadZone) return 0;
    return std::copysign((m - deadZone) / (1 - deadZone), v);
}

void GamepadFeed::apply(Input& input, const std::vector<GamepadState>& pads) {
    float steer = 0, throttle = 0, brake = 0, lookX = 0, lookY = 0;
    std::map<std::string, bool> now;
    auto strongest = [](float cur, float v) { return std::abs(v) > std::abs(cur) ? v : cur; };
    for (const GamepadState& p : pads) {
        float s = stickWithDeadZone(p.leftX);
        if (p.dpadLeft) s = -1;
        if (p.dpadRight) s = 1;
        steer = strongest(steer, s);
        throttle = std::max(throttle, std::clamp(stickWithDeadZone(p.triggerRight), 0.0f, 1.0f));
        brake = std::max(brake, std::clamp(stickWithDeadZone(p.triggerLeft), 0.0f, 1.0f));
        lookX = strongest(lookX, stickWithDeadZone(p.rightX));
        lookY = strongest(lookY, stickWithDeadZone(p.rightY));
        if (p.dpadUp) throttle = 1;
        if (p.dpadDown) brake = 1;
        now["handbrake"] = now["handbrake"] || p.a;
        now["horn"] = now["horn"] || p.b;
        now["engine"] = now["engine"] || p.x;
        now["lights"] = now["lights"] || p.y;
        now["indicatorLeft"] = now["indicatorLeft"] || p.leftShoulder;
        now["indicatorRight"] = now["indicatorRight"] || p.rightShoulder;
        now["pause"] = now["pause"] || p.start;
        now["gear"] = now["gear"] || p.back;
        now["hazard"] = now["hazard"] || p.leftStick;
        now["camera"] = now["camera"] || p.rightStick;
        now["wipers"] = now["wipers"] || p.guide;
    }
    input.setAxisFrom(kSource, "steer", steer);
    input.setAxisFrom(kSource, "throttle", throttle);
    input.setAxisFrom(kSource, "brake", brake);
    input.setAxisFrom(kSource, "lookX", lookX);
    input.setAxisFrom(kSource, "lookY", lookY);
    // Only changes reach Input, so a pad at rest never lets go of a key the keyboard holds.
    for (auto& [name, was] : held_) {
        auto it = now.find(name);
        if (was && (it == now.end() || !it->second)) input.setButton(name, false);
    }
    for (auto& [name, down] : now) {
        auto it = held_.find(name);
        if (down && (it == held_.end() || !it->second)) input.setButton(name, true);
    }
    held_ = std::move(now);
}

}  // namespace wf
