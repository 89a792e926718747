// Input: named virtual axes and buttons that every control source feeds (keyboard, gamepad,
// touch controls, scripts) and that the game reads, so driving code never sees a device.
//
// Axes used by the bus: throttle 0..1, brake 0..1, steer -1..1. Buttons: handbrake, horn,
// pause, indicatorLeft, indicatorRight, hazard, lights, engine, camera, wipers, gear.
// Looking around the bus: lookX/lookY -1..1 where a stick holds the view (+x right, +y down),
// lookDragX/lookDragY the mouse's movement this frame in hundreds of pixels while the button
// "look" (the right mouse button) is held.
//
// An axis reads as the sum of its sources, clamped to -1..1: the value set with setAxis (the
// window rewrites it from the keyboard every frame), named extra sources (setAxisFrom), and the
// held virtual keys (setKey). So a script holding a key is not undone by the window's next
// keyboard poll, and two opposite keys cancel as they do on a keyboard.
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
    // The axes the game reads: throttle, brake, steer, handbrake and the four look axes.
    static bool isAxis(std::string_view name);
    void setAxis(std::string_view name, float value);  // clamped to -1..1
    // Another source for the same axis (a script, a test rig); 0 takes it away again.
    void setAxisFrom(std::string_view source, std::string_view name, float value);

    // --- virtual keys ---
    // A key held as on a keyboard: "throttle", "brake", "left"/"steerLeft", "right"/"steerRight"
    // push their axis to full while down; any other name is the button of that name.
    void setKey(std::string_view key, bool down);
    bool keyHeld(std::string_view key) const;
    static bool isAxisKey(std::string_view key);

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
    std::map<std::string, std::map<std::string, float, std::less<>>, std::less<>> sources_;
    std::map<std::string, bool, std::less<>> keys_;  // axis keys only; buttons live in buttons_
    std::map<std::string, ButtonState, std::less<>> buttons_;
};

}  // namespace wf
