// Input: named virtual axes and buttons that every control source feeds (keyboard, gamepad,
// touch controls, scripts) and that the game reads, so driving code never sees a device.
//
// Axes used by the bus: throttle 0..1, brake 0..1, steer -1..1. Buttons: handbrake, horn,
// pause, indicatorLeft, indicatorRight, lights, engine.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace wf {

class Input : public EngineModule {
public:
    static Input& of(Engine& e);  // created on first use

    // --- axes ---
    float axis(std::string_view name) const;  // 0 for an axis nobody has set
    void setAxis(std::string_view name, float value);  // clamped to -1..1

    // --- buttons ---
    bool held(std::string_view name) const;
    bool pressedThisFrame(std::string_view name) const;  // went down since the last frame end
    bool releasedThisFrame(std::string_view name) const;
    void setButton(std::string_view name, bool down);

    // Everything back to rest (focus lost, scene change by the caller's choice).
    void releaseAll();

    void frameEnd() override;

private:
    struct ButtonState {
        bool down = false;
        bool pressed = false;
        bool released = false;
    };
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, ButtonState, std::less<>> buttons_;
};

}  // namespace wf
