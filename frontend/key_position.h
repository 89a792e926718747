// Keys by position: a bound key's name is the name of a place on the keyboard (SDL's scancode
// names, as a US layout labels them), so W, A, S and D drive from the same four keys on an
// AZERTY, QWERTZ or Dvorak keyboard as on a QWERTY one.
#pragma once

#include <SDL.h>

#include <string>

namespace wf {

// The key position a bound name stands for; SDL_SCANCODE_UNKNOWN for a name that is none.
SDL_Scancode scancodeOfKeyName(const std::string& name);
// The bound name of the key a key event comes from: its position, whatever it types.
std::string keyPositionName(const SDL_Keysym& key);

}  // namespace wf
