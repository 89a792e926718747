// GamePads: the game controllers plugged in, read through SDL's game-controller layer as
// GamepadStates; and VirtualPad, a controller of our own that scenarios hold like a player.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/gamepad.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace wf {

class GamePads {
  public:
    GamePads();  // starts SDL's game controllers; pads plugged in already arrive as events
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // Opens and closes pads as they come and go, and notes every button press, so a tap that
    // goes down and up between two frames still counts as pressed in the next read. True when
    // the event was a pad's.
    bool onEvent(const SDL_Event& e);
    // Every open pad as it is now, with the presses since the last read.
    std::vector<GamepadState> read();

  private:
    bool started_ = false;
    struct Pad {
        _SDL_GameController* controller = nullptr;
        std::vector<bool> pressed;  // per button, in gamepadButtons() order
    };
    std::map<int, Pad> pads_;  // by joystick instance id
};

class VirtualPad {
  public:
    // Plugs in a virtual game controller with every standard button and axis. nullptr with
    // `error` when SDL cannot make one.
    static std::unique_ptr<VirtualPad> attach(std::string& error);
    ~VirtualPad();  // pulled out again
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // The control at index i of gamepadButtons() / gamepadAxes(); sticks -1..1, triggers 0..1.
    // The game sees the change with the next events, as from a real pad.
    void setButton(size_t i, bool down);
    void setAxis(size_t i, float value);

  private:
    VirtualPad() = default;
    int device_ = -1;
    _SDL_Joystick* joystick_ = nullptr;
};

}  // namespace wf
