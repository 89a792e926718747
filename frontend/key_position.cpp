// Keys by position.
#include "frontend/key_position.h"

namespace wf {

SDL_Scancode scancodeOfKeyName(const std::string& name) {
    SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
    if (sc != SDL_SCANCODE_UNKNOWN) return sc;
    // A name only the layout knows (a key that types it): wherever that key is now.
    return SDL_GetScancodeFromKey(SDL_GetKeyFromName(name.c_str()));
}

std::string keyPositionName(const SDL_Keysym& key) {
    const char* n = SDL_GetScancodeName(key.scancode);
    if (n && *n) return n;
    return SDL_GetKeyName(key.sym);
}

}  // namespace wf
