// Gamepad: what a game controller's sticks, triggers and buttons do, as the same Input axes and
// buttons the keyboard feeds. The window reads the pads; the mapping lives here so it is the
// same on every machine and can be checked without one.
//
// Which control does what is the player's pad table (KeyBindings). By default the left stick
// steers, the right trigger is the throttle and the left one the brake; A is the handbrake, B
// the horn, X the engine, Y the lights, the shoulders the indicators, Start pauses, Back changes
// gear, the left stick's click the hazard lights, the right stick's click the camera, Guide the
// wipers. The right stick always looks around the bus ("lookX", "lookY").
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

class Input;
class KeyBindings;

struct GamepadState {
    float leftX = 0, leftY = 0;               // -1..1, +x right, +y down as SDL reports
    float rightX = 0, rightY = 0;             // the same for the right stick
    float triggerLeft = 0, triggerRight = 0;  // 0..1
    bool a = false, b = false, x = false, y = false;
    bool leftShoulder = false, rightShoulder = false, start = false;
    bool back = false, guide = false, leftStick = false, rightStick = false;
    bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
};

// The pad's controls by the names scenarios and saved bindings use, each in SDL's order of
// game-controller buttons and axes, so a window can index them by SDL's numbers.
struct GamepadButtonInfo {
    const char* name;   // "a", "lb", "up", "ls"
    const char* title;  // as a player reads it: "A", "LB", "D-pad up", "Left stick click"
    bool GamepadState::*member;
};
struct GamepadAxisInfo {
    const char* name;  // "leftx", "lefty", "rightx", "righty", "lt", "rt"
    float GamepadState::*member;
};
const std::vector<GamepadButtonInfo>& gamepadButtons();
const std::vector<GamepadAxisInfo>& gamepadAxes();
const GamepadButtonInfo* gamepadButton(std::string_view name);  // null for no such button
const GamepadAxisInfo* gamepadAxis(std::string_view name);

class GamepadFeed {
  public:
    static constexpr const char* kSource = "gamepad";
    static constexpr float kDeadZone = 0.15f;  // worn sticks rest a little off centre

    // All connected pads together (the strongest push wins). An empty list lets go of
    // everything this feed holds, so a pad pulled out mid-turn does not keep steering.
    void apply(Input& input, const std::vector<GamepadState>& pads, const KeyBindings& bindings);
    void apply(Input& input, const std::vector<GamepadState>& pads);  // the default table

  private:
    std::map<std::string, bool> held_;  // the buttons this feed holds down
};

// A stick value with the dead zone cut out and the rest stretched back to -1..1.
float stickWithDeadZone(float v, float deadZone = GamepadFeed::kDeadZone);

// How far a bindable control is pushed, 0..1 (a button 0 or 1; a trigger or half of the left
// stick past its dead zone); 0 for a name that is none.
float padControlValue(const GamepadState& pad, std::string_view control);
// The first bindable control pushed now (past half way) that was not before; "" for none.
std::string padControlPushed(const GamepadState& now, const GamepadState& before);

}  // namespace wf
