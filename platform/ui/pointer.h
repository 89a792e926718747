// Pointer: where the mouse is on the canvas, whether its button is held, whether something is
// being dragged, and the picture it should show. The window (or a script) feeds the first three;
// the game picks the picture; the window shows it. Headless, the picture is plain state.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace wf {

enum class CursorShape { Arrow, Hand, Grab, Click };

const char* cursorName(CursorShape c);                          // "arrow", "hand", "grab", "click"
bool parseCursorName(std::string_view name, CursorShape& out);  // false for any other name

// A picture for a cursor shape: a PNG under content/ and the pixel the pointer's tip is at.
struct CursorPicture {
    std::string path;  // empty: the system's own arrow
    int hotX = 0, hotY = 0;
};

class Pointer : public EngineModule {
  public:
    static Pointer& of(Engine& e);  // created on first use

    // --- fed by the window or a script, in canvas coordinates (1280x720, y down) ---
    void moveTo(float x, float y);
    void leave() { inside_ = false; }  // the mouse left the window
    void press();
    void release();

    float x() const { return x_; }
    float y() const { return y_; }
    bool inside() const { return inside_; }
    bool held() const { return held_; }
    bool pressedThisFrame() const { return pressed_; }  // went down since the last frame end
    bool releasedThisFrame() const { return released_; }

    // --- drags: a slider's knob, a model turned by hand, the on-screen wheel ---
    // A game component's drag is counted, so two holders cannot cancel each other.
    void beginDrag() { ++drags_; }
    void endDrag() {
        if (drags_ > 0) --drags_;
    }
    // The UI control the press went to; a slider (the steering wheel is one) is dragged while
    // held. Let go at release, and a control destroyed meanwhile holds nothing.
    void holdControl(SceneObject& control, bool drags);
    bool dragging() const;

    // A component that can be taken hold of under the pointer says so each frame (before late
    // updates); cleared at the frame's end.
    void offerGrab() { grabOffered_ = true; }
    bool grabOffered() const { return grabOffered_; }

    // --- the picture, chosen by the game, and the pictures the window makes cursors of ---
    CursorShape cursor = CursorShape::Arrow;
    std::array<CursorPicture, 4> pictures;  // by CursorShape
    const CursorPicture& picture(CursorShape c) const { return pictures[size_t(c)]; }

    void frameEnd() override { pressed_ = released_ = grabOffered_ = false; }

  private:
    float x_ = -1, y_ = -1;
    bool inside_ = false, held_ = false, pressed_ = false, released_ = false;
    int drags_ = 0;
    bool grabOffered_ = false;
    std::weak_ptr<SceneObject> heldControl_;
    bool heldDrags_ = false;
};

}  // namespace wf
