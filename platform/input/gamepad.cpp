// Gamepad: pads into Input.
#include "platform/input/gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/input/key_bindings.h"

namespace wf {

// Turns the state of all connected pads into named axis values and button changes. Fixed tables
// tie each control's name to a field of the pad state, and lookups search them in order. Sticks
// and triggers pass through the dead zone before anything else uses them. On each call the feed
// merges the pads through the player's bindings, writes every axis it drives, and compares the
// buttons with those it held last time so that it sends only changes.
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

// With the default dead zone of 0.15, 0.575 becomes (0.575 - 0.15) / 0.85 = 0.5, so the output
// rises from 0 without a jump. The input is clamped to 1 first, so a dead zone of 1 returns 0
// before the division could be by zero.
float stickWithDeadZone(float v, float deadZone) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1.0f, 1.0f);
    float m = std::abs(v);
    if (m <= deadZone) return 0;
    return std::copysign((m - deadZone) / (1 - deadZone), v);
}

// Each half of the left stick is a control of its own: at leftX = -1, "leftx-" gives 1 and
// "leftx+" gives 0. The right stick's names give 0 here, so they cannot be bound this way.
float padControlValue(const GamepadState& p, std::string_view c) {
    if (const GamepadButtonInfo* b = gamepadButton(c)) return p.*(b->member) ? 1.0f : 0.0f;
    auto trigger = [](float v) { return std::clamp(stickWithDeadZone(v), 0.0f, 1.0f); };
    if (c == "lt") return trigger(p.triggerLeft);
    if (c == "rt") return trigger(p.triggerRight);
    if (c == "leftx-") return std::max(0.0f, -stickWithDeadZone(p.leftX));
    if (c == "leftx+") return std::max(0.0f, stickWithDeadZone(p.leftX));
    if (c == "lefty-") return std::max(0.0f, -stickWithDeadZone(p.leftY));
    if (c == "lefty+") return std::max(0.0f, stickWithDeadZone(p.leftY));
    return 0;
}

// Buttons are tried before analog controls, each in table order, so one name comes back even if
// several were pushed together. Half way is measured after the dead zone, which is a raw value of
// about 0.575.
std::string padControlPushed(const GamepadState& now, const GamepadState& before) {
    static const char* const kAnalog[] = {"lt", "rt", "leftx-", "leftx+", "lefty-", "lefty+"};
    for (const GamepadButtonInfo& b : gamepadButtons())
        if (now.*(b.member) && !(before.*(b.member))) return b.name;
    for (const char* c : kAnalog)
        if (padControlValue(now, c) > 0.5f && padControlValue(before, c) <= 0.5f) return c;
    return "";
}

void GamepadFeed::apply(Input& input, const std::vector<GamepadState>& pads) {
    // Built once, on the first call, and shared by all feeds.
    static const KeyBindings defaults;
    apply(input, pads, defaults);
}

void GamepadFeed::apply(Input& input, const std::vector<GamepadState>& pads,
                        const KeyBindings& bindings) {
    float steer = 0, throttle = 0, brake = 0, lookX = 0, lookY = 0;
    std::map<std::string, bool> now;
    // Compares sizes but keeps the sign; on a tie the earlier pad wins.
    auto strongest = [](float cur, float v) { return std::abs(v) > std::abs(cur) ? v : cur; };
    for (const GamepadState& p : pads) {
        // An action is pushed as far as the furthest of its controls.
        auto pushed = [&](const char* action) {
            float v = 0;
            for (const std::string& c : bindings.padControls(action))
                v = std::max(v, padControlValue(p, c));
            return v;
        };
        // Opposite controls on one pad cancel out before the pads are compared.
        steer = strongest(steer, pushed("steerRight") - pushed("steerLeft"));
        throttle = std::max(throttle, pushed("throttle"));
        brake = std::max(brake, pushed("brake"));
        lookX = strongest(lookX, stickWithDeadZone(p.rightX));
        lookY = strongest(lookY, stickWithDeadZone(p.rightY));
        for (const std::string& action : KeyBindings::actions()) {
            // These actions already reach Input as the axes above, so they must not be sent as
            // buttons too.
            if (Input::isAxisKey(action)) continue;
            // Ors over the pads: an action stays down while at least one pad pushes it past half
            // way.
            now[action] = now[action] || pushed(action.c_str()) > 0.5f;
        }
    }
    // Written on every call, even at 0, so an empty pad list centres these axes.
    input.setAxisFrom(kSource, "steer", steer);
    input.setAxisFrom(kSource, "throttle", throttle);
    input.setAxisFrom(kSource, "brake", brake);
    input.setAxisFrom(kSource, "lookX", lookX);
    input.setAxisFrom(kSource, "lookY", lookY);
    // Only changes reach Input, so a pad at rest never lets go of a key the keyboard holds.
    for (auto& [name, was] : held_) {
        // With no pads `now` is empty, so a missing entry counts as released.
        auto it = now.find(name);
        if (was && (it == now.end() || !it->second)) input.setButton(name, false);
    }
    for (auto& [name, down] : now) {
        auto it = held_.find(name);
        if (down && (it == held_.end() || !it->second)) input.setButton(name, true);
    }
    // Replaced only after both loops, which need the previous state to find the changes.
    held_ = std::move(now);
}

}  // namespace wf
