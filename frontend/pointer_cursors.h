// PointerCursors: shows the picture the game picked for the pointer (platform/ui/pointer.h) as an
// SDL colour cursor made from its PNG. A picture that cannot be read logs one line naming the
// file and falls back to the system's nearest cursor, so the pointer never disappears.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "platform/ui/pointer.h"

struct SDL_Cursor;

namespace wf {

class PointerCursors {
  public:
    explicit PointerCursors(std::filesystem::path contentDir) : content_(std::move(contentDir)) {}
    ~PointerCursors();
    PointerCursors(const PointerCursors&) = delete;
    PointerCursors& operator=(const PointerCursors&) = delete;

    // Sets the window's cursor to the pointer's picture when it changed since the last call.
    void apply(const Pointer& pointer);
    CursorShape shown() const { return shown_; }

  private:
    SDL_Cursor* cursorFor(const Pointer& pointer, CursorShape c);
    std::filesystem::path content_;
    std::array<SDL_Cursor*, 4> made_{};      // by CursorShape, made on first use
    std::array<std::string, 4> madeFrom_{};  // the picture each was made from
    std::array<bool, 4> tried_{};
    CursorShape shown_ = CursorShape::Arrow;
    bool applied_ = false;
};

}  // namespace wf
