// Cursors: the pointer's picture from what it is over and doing.
#include "game/showcase/cursors.h"

#include "platform/core/engine.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/ui.h"

namespace wf {

// Keeps one instance alive across scenes to choose the pointer's shape. awake claims the shared
// instance and hands the pictures to Pointer, lateUpdate sets the shape, and onDestroy gives up
// the claim and restores the arrow.
Ref<Cursors> Cursors::instance;

// The first match wins, so a drag with the button down gives Grab, not Click.
CursorShape Cursors::shapeFor(const Engine& e, const Pointer& p) {
    if (p.dragging()) return CursorShape::Grab;
    if (p.held()) return CursorShape::Click;
    if (!p.inside()) return CursorShape::Arrow;
    if (SceneObject* o = uiControlAt(e, p.x(), p.y())) {
        auto* s = o->get<Selectable>();
        // A control decides alone: one that cannot react gives the arrow even if a grab is
        // offered.
        return s && s->canReact() ? CursorShape::Hand : CursorShape::Arrow;
    }
    return p.grabOffered() ? CursorShape::Hand : CursorShape::Arrow;
}

void Cursors::awake() {
    if (instance && instance.get() != this) return;
    instance.reset(this);
    engine().keepAlive(object());
    auto picture = [](const std::string& path, Vec3 hot) {
        return CursorPicture{path, int(hot.x), int(hot.y)};
    };
    Pointer& p = Pointer::of(engine());
    p.pictures[size_t(CursorShape::Hand)] = picture(hand, handHotspot);
    p.pictures[size_t(CursorShape::Grab)] = picture(grab, grabHotspot);
    p.pictures[size_t(CursorShape::Click)] = picture(click, clickHotspot);
}

void Cursors::lateUpdate() {
    if (instance.get() != this) return;
    Pointer& p = Pointer::of(engine());
    // Set after the updates, so a grab offered or a drag begun there shows in the same frame.
    p.cursor = shapeFor(engine(), p);
}

void Cursors::onDestroy() {
    if (instance.get() == this) {
        instance.reset();
        if (auto* p = engine().module<Pointer>()) p->cursor = CursorShape::Arrow;
    }
}

}  // namespace wf
