// UiFocus: the keyboard's and the pad's way through the UI. One control at a time has the focus;
// arrows, Tab and the pad's d-pad move it, Return, Space and the pad's A press it, Escape and the
// pad's B press the reachable cancel button of the panel on top, or close a full-screen ad once
// it may be closed. The window draws a ring around
// the focused control once a key or the pad has been used.
//
// The consent form, while it waits, has a focus of its own on its two answers: Left/Right, Tab
// and the d-pad move it, Return/Space/A answer with it; it starts on the first in reading order
// ("Do not consent"), and Escape/B never answer for the player.
//
// Only what a tap would reach can take the focus (the UI hit test, ads layer first): a shown,
// interactable, focusable Button, Slider or InputField whose centre no panel covers. While no
// such control is on screen (a bus being driven) the UI takes no keys, and they drive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/gamepad.h"

namespace wf {

class SceneObject;
class Selectable;

enum class UiMove { Next, Previous, Up, Down, Left, Right };

class UiFocus : public EngineModule {
  public:
    static UiFocus& of(Engine& e);  // created on first use
    explicit UiFocus(Engine& e) : engine_(e) {}

    // The controls that can take the focus now, in reading order (rows top to bottom, then left
    // to right).
    std::vector<SceneObject*> candidates() const;
    // The focused control: kept while it can still take the focus, else the first candidate
    // (null when there is none).
    SceneObject* focused();
    // True when a key or the pad moved the focus or pressed something since the pointer was
    // last used: the ring is drawn then.
    bool ringShown() const { return ring_; }
    void pointerUsed() { ring_ = false; }

    // Each returns whether the UI took the key (false: nothing to act on, the key goes on to
    // the game). Next/Previous go round in reading order; the arrows go to the nearest control
    // that way, and Left/Right on a focused slider move its value by a tenth of its range.
    bool move(UiMove m);
    bool confirm();  // presses the focused control; an input field's edit begins (see editing)
    bool back();     // presses the topmost reachable cancel button

    // The consent form's answer that has the focus: true for "Consent".
    bool consentFocusYes() const { return consentYes_; }

    // The input field a confirm opened for typing, until the next move or confirm elsewhere.
    SceneObject* editing() const;
    void endEditing() { edit_.reset(); }

    // A key by the window's name for it: Tab (Previous with shift), the arrows, Return, Keypad
    // Enter and Space confirm, Escape backs out. False when the UI leaves the key to the game.
    bool keyDown(std::string_view keyName, bool shift);

    // The pads' d-pad, A, B and Start as the UI's moves, confirm and back; while a rebinding
    // waits, the next control pushed is bound instead. A press the UI takes
    // is taken out of `pad` (and kept out until released), so the game never sees it: A does
    // not pull the handbrake as it closes a panel. Start backs out of a panel, or pauses.
    void padFrame(GamepadState& pad);

  private:
    Engine& engine_;
    GamepadState lastPad_;
    GamepadState swallowed_;  // buttons the UI took, held out of the game until released
    std::weak_ptr<SceneObject> focus_;
    std::weak_ptr<SceneObject> edit_;
    bool ring_ = false;
    bool consentYes_ = false;
    bool consentWasShowing_ = false;
    bool consentShowing();  // and the focus back on the first answer when the form is new
    bool canFocus(const SceneObject& o) const;
};

}  // namespace wf
