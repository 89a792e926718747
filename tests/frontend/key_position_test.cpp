// Keys by position: the bound names are places on the keyboard, whatever the layout types there.
#include "frontend/key_position.h"

#include <gtest/gtest.h>

#include "platform/input/key_bindings.h"

namespace wf {
namespace {

TEST(KeyPosition, BoundNamesAreKeyboardPlaces) {
    const struct {
        const char* name;
        SDL_Scancode place;
    } cases[] = {{"W", SDL_SCANCODE_W},
                 {"a", SDL_SCANCODE_A},
                 {"Up", SDL_SCANCODE_UP},
                 {"Space", SDL_SCANCODE_SPACE},
                 {"Escape", SDL_SCANCODE_ESCAPE},
                 {"Left Shift", SDL_SCANCODE_LSHIFT},
                 {"Keypad 4", SDL_SCANCODE_KP_4},
                 {"F5", SDL_SCANCODE_F5},
                 {"no such key", SDL_SCANCODE_UNKNOWN}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scancodeOfKeyName(c.name), c.place);
    }
}

// On an AZERTY keyboard the key where QWERTY has W types a Z: it still drives forward, and the
// key typing W (where QWERTY has Z) does nothing. Mend: the keys were bound by what they type.
TEST(KeyPosition, TheDrivingKeysAreWhereWasdIsOnAnyLayout) {
    KeyBindings bindings;
    SDL_Keysym azertyW{};
    azertyW.scancode = SDL_SCANCODE_W;
    azertyW.sym = SDLK_z;
    SDL_Keysym azertyZ{};
    azertyZ.scancode = SDL_SCANCODE_Z;
    azertyZ.sym = SDLK_w;
    EXPECT_EQ(bindings.actionFor(keyPositionName(azertyW)), "throttle");
    EXPECT_EQ(bindings.actionFor(keyPositionName(azertyZ)), "");
    SDL_Keysym q{};
    q.scancode = SDL_SCANCODE_A;  // AZERTY's Q
    q.sym = SDLK_q;
    EXPECT_EQ(bindings.actionFor(keyPositionName(q)), "steerLeft");
}

}  // namespace
}  // namespace wf
