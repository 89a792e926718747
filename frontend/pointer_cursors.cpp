// PointerCursors: the game's pointer pictures as SDL colour cursors.
#include "frontend/pointer_cursors.h"

#include <SDL.h>
#include <stb/stb_image.h>

#include <algorithm>

#include "platform/core/log.h"

namespace wf {

namespace {

// Hand and Click share the system's hand; Arrow, like a value with no case here, gets the plain
// arrow.
SDL_SystemCursor systemFallback(CursorShape c) {
    switch (c) {
        case CursorShape::Hand:
            return SDL_SYSTEM_CURSOR_HAND;
        case CursorShape::Grab:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case CursorShape::Click:
            return SDL_SYSTEM_CURSOR_HAND;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Returns null when the file does not decode or SDL refuses the surface or cursor, and cursorFor
// then falls back. Asking stb for 4 channels makes each row w * 4 bytes, whatever the PNG holds.
SDL_Cursor* fromPicture(const std::filesystem::path& file, const CursorPicture& pic) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px) {
        Log::warn("cursor picture " + file.string() + ": " + stbi_failure_reason(), "window");
        return nullptr;
    }
    SDL_Cursor* cursor = nullptr;
    // The surface borrows px without copying it, so px is freed only after the surface is gone.
    if (SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        // SDL refuses a hot spot outside the picture, so it is clamped: hotX 40 in a picture 32
        // wide becomes 31.
        int hx = std::min(std::max(pic.hotX, 0), w - 1),
            hy = std::min(std::max(pic.hotY, 0), h - 1);
        cursor = SDL_CreateColorCursor(s, hx, hy);
        if (!cursor) Log::warn("cursor picture " + file.string() + ": " + SDL_GetError(), "window");
        SDL_FreeSurface(s);
    }
    stbi_image_free(px);
    return cursor;
}

}  // namespace

PointerCursors::~PointerCursors() {
    for (SDL_Cursor* c : made_)
        if (c) SDL_FreeCursor(c);
}

SDL_Cursor* PointerCursors::cursorFor(const Pointer& pointer, CursorShape c) {
    const CursorPicture& pic = pointer.picture(c);
    size_t i = size_t(c);
    // Tried once per picture: a driver without cursors says so once, not every frame.
    if (tried_[i] && madeFrom_[i] == pic.path) return made_[i];
    if (made_[i]) SDL_FreeCursor(made_[i]);
    made_[i] = pic.path.empty() ? nullptr : fromPicture(content_ / pic.path, pic);
    // An empty path comes here too, without a warning.
    if (!made_[i]) made_[i] = SDL_CreateSystemCursor(systemFallback(c));
    madeFrom_[i] = pic.path;
    tried_[i] = true;
    return made_[i];
}

void PointerCursors::apply(const Pointer& pointer) {
    if (applied_ && pointer.cursor == shown_) return;
    // When even the system cursor fails, the old one stays up, and the shape still counts as shown
    // so that later frames do not retry.
    if (SDL_Cursor* c = cursorFor(pointer, pointer.cursor)) SDL_SetCursor(c);
    shown_ = pointer.cursor;
    applied_ = true;
}

}  // namespace wf
