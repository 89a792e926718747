// The keyboard's and the pad's focus over the UI.
#include "platform/ui/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/ads/ads_layer.h"
#include "platform/core/object.h"
#include "platform/input/key_bindings.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/ui.h"

namespace wf {

namespace {

// Yields null for a missing and for a disabled Selectable alike, so callers test one pointer.
Selectable* control(const SceneObject& o) {
    auto* s = o.get<Selectable>();
    return s && s->enabled() ? s : nullptr;
}

struct Centre {
    float x = 0, y = 0;
};
Centre centreOf(const SceneObject& o) {
    UiRect r;
    uiRectOf(o, r);
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

UiFocus& UiFocus::of(Engine& e) {
    if (auto* f = e.module<UiFocus>()) return *f;
    return e.addModule(std::make_unique<UiFocus>(e));
}

// The hit test runs last, after the cheaper flags have ruled most objects out. A Selectable that
// is none of the three kinds is refused: move() and confirm() have no action for it.
bool UiFocus::canFocus(const SceneObject& o) const {
    Selectable* s = control(o);
    if (!s || !s->focusable || !s->canReact()) return false;
    if (!o.get<Button>() && !o.get<Slider>() && !o.get<InputField>()) return false;
    return uiTapOn(engine_, o).reaches;
}

std::vector<SceneObject*> UiFocus::candidates() const {
    std::vector<SceneObject*> out;
    engine_.forEachActiveObject([&](SceneObject& o) {
        if (control(o) && canFocus(o)) out.push_back(&o);
    });
    // Rows of controls whose centres lie within a few pixels read as one row.
    std::stable_sort(out.begin(), out.end(), [](SceneObject* a, SceneObject* b) {
        Centre ca = centreOf(*a), cb = centreOf(*b);
        if (std::abs(ca.y - cb.y) > 8) return ca.y < cb.y;
        return ca.x < cb.x;
    });
    return out;
}

// Asking can also move the focus: when the remembered control is gone, hidden or covered, the
// first candidate is stored as the new one. The weak pointer alone is not enough, since an object
// can be marked destroyed while something still holds it.
SceneObject* UiFocus::focused() {
    auto f = focus_.lock();
    if (f && !f->destroyed() && canFocus(*f)) return f.get();
    auto all = candidates();
    if (all.empty()) {
        focus_.reset();
        return nullptr;
    }
    focus_ = all.front()->weak_from_this();
    return all.front();
}

SceneObject* UiFocus::editing() const {
    auto e = edit_.lock();
    return e && !e->destroyed() && e->activeInHierarchy() ? e.get() : nullptr;
}

// Compares with the previous call to spot the form appearing. Only that change puts the choice
// back on "no"; later calls while the form stays up keep what the player picked.
bool UiFocus::consentShowing() {
    bool showing = adsLayerConsentShowing(engine_);
    if (showing && !consentWasShowing_) consentYes_ = false;
    consentWasShowing_ = showing;
    return showing;
}

bool UiFocus::move(UiMove m) {
    if (consentShowing()) {
        ring_ = true;
        if (m == UiMove::Left) consentYes_ = false;
        if (m == UiMove::Right) consentYes_ = true;
        // With two answers, forward and backward are the same flip. Up and Down change nothing but
        // are still taken.
        if (m == UiMove::Next || m == UiMove::Previous) consentYes_ = !consentYes_;
        return true;
    }
    // Taken without effect, so the key does not reach the game behind the ad. The consent test has
    // to come first, or its answers could not be moved between.
    if (adsLayerBlocksGame(engine_)) return true;
    SceneObject* from = focused();
    if (!from) return false;
    ring_ = true;
    // Any move ends typing, even one that then finds no control to go to.
    edit_.reset();
    if (m == UiMove::Left || m == UiMove::Right) {
        if (auto* s = from->get<Slider>(); s && s->canReact()) {
            // A range of 0 to 1 gives steps of 0.1. From 0.95, Right asks for 1.05 and slide()
            // clamps it to 1. The key is taken at the ends too, so Left and Right do not leave a
            // slider that can react.
            float step = (s->maxValue - s->minValue) / 10;
            s->slide(s->value + (m == UiMove::Right ? step : -step));
            return true;
        }
    }
    auto all = candidates();
    auto at = std::find(all.begin(), all.end(), from);
    if (at == all.end()) return true;
    SceneObject* to = nullptr;
    if (m == UiMove::Next) {
        to = std::next(at) == all.end() ? all.front() : *std::next(at);
    } else if (m == UiMove::Previous) {
        to = at == all.begin() ? all.back() : *std::prev(at);
    } else {
        // The nearest control that way; one well off the line counts as farther.
        Centre c = centreOf(*from);
        float best = 0;
        for (SceneObject* o : all) {
            if (o == from) continue;
            Centre d = centreOf(*o);
            float dx = d.x - c.x, dy = d.y - c.y;
            // Canvas y grows downwards, so Up is negative dy. Going Right from (100, 100), a
            // control at (300, 100) costs 200, while one at (200, 180) costs 100 + 2 * 80 = 260
            // and loses although its centre is nearer.
            float along = m == UiMove::Up     ? -dy
                          : m == UiMove::Down ? dy
                          : m == UiMove::Left ? -dx
                                              : dx;
            float across = m == UiMove::Up || m == UiMove::Down ? std::abs(dx) : std::abs(dy);
            // Leaves out what lies behind or practically level, so Up or Down does not slip
            // sideways along a row.
            if (along <= 4) continue;
            float cost = along + 2 * across;
            // The strict comparison lets the earlier control in reading order win a tie.
            if (!to || cost < best) to = o, best = cost;
        }
        if (!to) return true;  // the edge: the focus stays
    }
    focus_ = to->weak_from_this();
    return true;
}

bool UiFocus::confirm() {
    if (consentShowing()) {
        // As a tap on the answer would: one way to answer the form.
        UiRect b = consentYes_ ? AdsLayout::consentYes() : AdsLayout::consentNo();
        adsLayerTap(engine_, b.x + b.w / 2, b.y + b.h / 2);
        ring_ = false;
        return true;
    }
    if (adsLayerBlocksGame(engine_)) return true;
    SceneObject* f = focused();
    if (!f) return false;
    ring_ = true;
    if (auto* b = f->get<Button>()) {
        // The full press sequence, so that PointerEvents components on the button hear it as they
        // would a real tap. The click comes last because its handlers may change the scene.
        b->pointerDown();
        b->pointerUp();
        b->click();
    } else if (f->get<InputField>()) {
        // Only marks the field as open for typing; its text is untouched here. A focused slider
        // gets neither branch, yet the key still counts as taken.
        edit_ = f->weak_from_this();
    }
    return true;
}

bool UiFocus::keyDown(std::string_view k, bool shift) {
    if (k == "Tab") return move(shift ? UiMove::Previous : UiMove::Next);
    if (k == "Up") return move(UiMove::Up);
    if (k == "Down") return move(UiMove::Down);
    if (k == "Left") return move(UiMove::Left);
    if (k == "Right") return move(UiMove::Right);
    if (k == "Return" || k == "Keypad Enter" || k == "Space") return confirm();
    if (k == "Escape") return back();
    return false;
}

void UiFocus::padFrame(GamepadState& pad) {
    struct Edge {
        bool GamepadState::*button;
        bool (*act)(UiFocus&);
    };
    static const Edge kEdges[] = {
        {&GamepadState::dpadUp, [](UiFocus& f) { return f.move(UiMove::Up); }},
        {&GamepadState::dpadDown, [](UiFocus& f) { return f.move(UiMove::Down); }},
        {&GamepadState::dpadLeft, [](UiFocus& f) { return f.move(UiMove::Left); }},
        {&GamepadState::dpadRight, [](UiFocus& f) { return f.move(UiMove::Right); }},
        {&GamepadState::a, [](UiFocus& f) { return f.confirm(); }},
        {&GamepadState::b, [](UiFocus& f) { return f.back(); }},
        {&GamepadState::start, [](UiFocus& f) { return f.back(); }},
    };
    // Kept unmasked, because `pad` is edited below. Edges are measured between real states; with
    // masked ones a held button would look newly pushed in the next frame.
    GamepadState now = pad;
    // A rebinding that waits takes the next control pushed, whatever it is (A and the d-pad
    // included), and the UI does not see that push.
    KeyBindings& bindings = KeyBindings::of(engine_);
    if (!bindings.capturing().empty()) {
        std::string pushed = padControlPushed(now, lastPad_);
        if (!pushed.empty() && bindings.capturePad(engine_.prefs(), pushed)) {
            ring_ = true;
            // Marked before the loop below, which skips swallowed buttons: an A just bound does
            // not also confirm.
            if (const GamepadButtonInfo* b = gamepadButton(pushed)) swallowed_.*(b->member) = true;
        }
    }
    for (const Edge& e : kEdges) {
        bool down = now.*e.button, was = lastPad_.*e.button;
        // Acts once per push, without repeat while held. If the action returns false the button is
        // not swallowed, and the game sees the press.
        if (!down)
            swallowed_.*e.button = false;
        else if (!was && !(swallowed_.*e.button) && e.act(*this))
            swallowed_.*e.button = true;
    }
    // Whatever the UI or a rebinding took stays out of the game until it is let go.
    for (const GamepadButtonInfo& b : gamepadButtons()) {
        // Covers the whole button list, as a rebinding can swallow buttons that have no UI action.
        // Release is checked first, so the next push starts fresh.
        if (!(now.*(b.member))) swallowed_.*(b.member) = false;
        if (swallowed_.*(b.member)) pad.*(b.member) = false;
    }
    lastPad_ = now;
}

bool UiFocus::back() {
    // A full-screen ad closes as its close button would (only once its countdown is over); the
    // consent form waits for its own answer. Either way the game hears nothing.
    if (adsLayerBlocksGame(engine_)) {
        if (!adsLayerConsentShowing(engine_)) {
            UiRect c = AdsLayout::closeButton();
            adsLayerTap(engine_, c.x + c.w / 2, c.y + c.h / 2);
        }
        return true;
    }
    SceneObject* cancel = nullptr;
    // The last drawn is on top: the cancel of the panel shown above the others.
    engine_.forEachActiveObject([&](SceneObject& o) {
        auto* b = o.get<Button>();
        // Needs no `focusable`: a cancel button outside the focus order still answers. Each match
        // replaces the one before, leaving the last visited.
        if (b && b->enabled() && b->cancel && b->canReact() && uiTapOn(engine_, o).reaches)
            cancel = &o;
    });
    // Lets Escape, B or Start go on to the game.
    if (!cancel) return false;
    ring_ = true;
    edit_.reset();
    Button* b = cancel->get<Button>();
    b->pointerDown();
    b->pointerUp();
    b->click();
    return true;
}

}  // namespace wf
