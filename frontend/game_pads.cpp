// GamePads and VirtualPad over SDL's game controllers.
#include "frontend/game_pads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace wf {

// gamepadButtons() and gamepadAxes() follow SDL's numbering; the window reads them by index.
static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14);
// Only the two ends of each enum are checked: buttons 0 to 14, axes 0 to 5.
static_assert(SDL_CONTROLLER_AXIS_LEFTX == 0 && SDL_CONTROLLER_AXIS_TRIGGERRIGHT == 5);

GamePads::GamePads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        started_ = true;
    else
        Log::warn(std::string("no game controllers (") + SDL_GetError() + ")", "input");
}

GamePads::~GamePads() {
    // The pads are closed while the subsystem still runs, and it is quit only if the constructor's
    // start succeeded.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamePads::onEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added event `which` is a device index, good only for opening; the other
            // events carry the instance id, which is why the map is keyed by that.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (pads_.count(id)) {
                    // SDL counts opens of the same controller, so this drops only the extra
                    // reference and the pad in the map stays open.
                    SDL_GameControllerClose(c);  // already open
                } else {
                    pads_[id] = Pad{c, std::vector<bool>(gamepadButtons().size(), false)};
                    const char* name = SDL_GameControllerName(c);
                    Log::info(std::string("game controller: ") + (name ? name : "unnamed"),
                              "input");
                }
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            // SDL can report buttons beyond the list, such as paddles; the size check keeps them
            // out of `pressed`.
            if (auto it = pads_.find(e.cbutton.which);
                it != pads_.end() && e.cbutton.button < it->second.pressed.size())
                it->second.pressed[e.cbutton.button] = true;
            return true;
        case SDL_CONTROLLERBUTTONUP:
        // Nothing to store for these: read() asks SDL for the current state of buttons and axes.
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

std::vector<GamepadState> GamePads::read() {
    std::vector<GamepadState> out;
    const auto& buttons = gamepadButtons();
    const auto& axes = gamepadAxes();
    for (auto& [id, pad] : pads_) {
        GamepadState p;
        for (size_t i = 0; i < buttons.size(); ++i) {
            bool down =
                SDL_GameControllerGetButton(pad.controller, SDL_GameControllerButton(i)) != 0;
            // A tap that is already over reads as not down, but its noted press makes this read
            // true; the note is then cleared, so the next read gives false.
            p.*(buttons[i].member) = down || pad.pressed[i];
            pad.pressed[i] = false;
        }
        // SDL's axis values are 16-bit: 32767 becomes 1.0, and 16384 about 0.5.
        for (size_t i = 0; i < axes.size(); ++i)
            p.*(axes[i].member) =
                float(SDL_GameControllerGetAxis(pad.controller, SDL_GameControllerAxis(i))) /
                32767.0f;
        out.push_back(p);
    }
    return out;
}

std::unique_ptr<VirtualPad> VirtualPad::attach(std::string& error) {
    // A scenario's pad reaches the game whether or not the window has the keyboard focus (an
    // offscreen or unmanaged window never gets it).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Wayfare virtual pad";
    // The result is a device index, which can shift as other devices come and go.
    int device = SDL_JoystickAttachVirtualEx(&d);
    if (device < 0) {
        error = std::string("no virtual game controller: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Joystick* j = SDL_JoystickOpen(device);
    if (!j) {
        error = std::string("the virtual game controller does not open: ") + SDL_GetError();
        // Without this the device would stay plugged in with no VirtualPad to pull it out.
        SDL_JoystickDetachVirtual(device);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<VirtualPad> pad(new VirtualPad());
    pad->device_ = device;
    pad->joystick_ = j;
    return pad;
}

VirtualPad::~VirtualPad() {
    if (joystick_) {
        // The instance id is taken before the close, after which `joystick_` is no longer valid.
        // The loop then finds the device's present index by that id, since the index from attach()
        // may have shifted.
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
}

void VirtualPad::setButton(size_t i, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, int(i), down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::setAxis(size_t i, float value) {
    // std::clamp would let a NaN through, so anything not finite counts as centred, or as released
    // for a trigger.
    float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    long raw = std::lround(v * 32767.0f);
    // A trigger's whole travel is the joystick axis's whole range: released is its minimum.
    if (i == SDL_CONTROLLER_AXIS_TRIGGERLEFT || i == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        raw = std::lround(double(std::max(v, 0.0f)) * 65535.0 - 32768.0);
    // A stick at 0.5 gives 16384 and at -1 gives -32767; a trigger at 0 gives -32768 and at 1
    // gives 32767. The clamp keeps the value within what Sint16 holds.
    SDL_JoystickSetVirtualAxis(joystick_, int(i), Sint16(std::clamp(raw, -32768L, 32767L)));
}

}  // namespace wf
