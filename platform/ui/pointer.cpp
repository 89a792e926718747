// Pointer: the mouse's state on the canvas and the picture it shows.
#include "platform/ui/pointer.h"

#include <array>

#include "platform/core/object.h"

namespace wf {

namespace {
// Translates cursor names and keeps the mouse's state. press() and release() set a lasting held
// flag and a one-frame edge flag, and dragging() joins counted drags with the held control. This
// table is indexed by CursorShape, so both must keep the same order.
constexpr std::array<const char*, 4> kNames = {"arrow", "hand", "grab", "click"};
}

const char* cursorName(CursorShape c) {
    return kNames[size_t(c)];
}

bool parseCursorName(std::string_view name, CursorShape& out) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) {
            out = CursorShape(i);
            return true;
        }
    return false;
}

Pointer& Pointer::of(Engine& e) {
    if (auto* p = e.module<Pointer>()) return *p;
    return e.addModule(std::make_unique<Pointer>());
}

void Pointer::moveTo(float x, float y) {
    x_ = x;
    y_ = y;
    inside_ = true;
}

void Pointer::press() {
    // A repeated press while held raises no second edge.
    if (!held_) pressed_ = true;
    held_ = true;
}

void Pointer::release() {
    if (held_) released_ = true;
    held_ = false;
    heldControl_.reset();
    heldDrags_ = false;
}

void Pointer::holdControl(SceneObject& control, bool drags) {
    heldControl_ = control.weak_from_this();
    heldDrags_ = drags;
}

bool Pointer::dragging() const {
    if (drags_ > 0) return true;
    if (!held_ || !heldDrags_) return false;
    auto c = heldControl_.lock();
    // The object can be marked destroyed while something still owns it, so a successful lock is
    // not enough.
    return c && !c->destroyed();
}

}  // namespace wf
