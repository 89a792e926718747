// The UI hit test, in canvas coordinates.
#include "platform/ui/hit_test.h"

#include <cstdio>

#include "platform/ads/ads_layer.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace wf {

// Finds what lies under a canvas point and explains why a tap would miss. The point queries walk
// the active objects in draw order and keep those whose pointer rect holds the point; controlOf()
// then climbs from the topmost to its nearest enabled control. uiTapOn tests the control's centre
// for one obstacle after another and reports the first that applies.
bool uiRectOf(const SceneObject& o, UiRect& out) {
    auto* rt = o.get<RectTransform>();
    if (!rt) return false;
    rt->canvasRect(out.x, out.y, out.w, out.h);
    return true;
}

namespace {

// Where an object takes the pointer: its rect, and for a slider the knob's overhang at both ends.
bool pointerRectOf(const SceneObject& o, UiRect& out) {
    if (!uiRectOf(o, out)) return false;
    if (auto* s = o.get<Slider>(); s && s->enabled()) {
        // If the share were 0.5, a slider 20 high would reach 10 further on each side: x drops by
        // 10 and the width grows by 20.
        float reach = out.h * Slider::kKnobShare;
        out.x -= reach;
        out.w += 2 * reach;
    }
    return true;
}

bool takesPointer(const SceneObject& o) {
    if (!o.activeInHierarchy()) return false;
    auto* img = o.get<Image>();
    // A Selectable counts even when disabled, so it still blocks what is beneath it, while
    // controlOf() passes over it to an enabled parent.
    return (img && img->enabled()) || o.get<Selectable>();
}

SceneObject* controlOf(SceneObject* top) {
    for (SceneObject* o = top; o; o = o->parent())
        if (auto* s = o->get<Selectable>(); s && s->enabled()) return o;
    return nullptr;
}

std::string at(float x, float y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g, %g)", double(x), double(y));
    return buf;
}

}  // namespace

std::vector<SceneObject*> uiObjectsAt(const Engine& engine, float x, float y) {
    std::vector<SceneObject*> drawn;
    engine.forEachActiveObject([&](SceneObject& o) {
        UiRect r;
        if (takesPointer(o) && pointerRectOf(o, r) && r.contains(x, y)) drawn.push_back(&o);
    });
    // Collected bottom to top, so reversed to put the topmost first.
    return {drawn.rbegin(), drawn.rend()};
}

SceneObject* uiControlAt(const Engine& engine, float x, float y) {
    if (adsLayerCovers(engine, x, y)) return nullptr;  // an ad or the consent form is on top
    SceneObject* top = nullptr;
    engine.forEachActiveObject([&](SceneObject& o) {
        UiRect r;
        // Each later hit replaces the earlier one, leaving the last drawn.
        if (takesPointer(o) && pointerRectOf(o, r) && r.contains(x, y)) top = &o;
    });
    return controlOf(top);
}

UiTap uiTapOn(const Engine& engine, const SceneObject& control) {
    UiTap tap;
    UiRect r;
    if (!uiRectOf(control, r)) {
        tap.why = control.path() + " has no RectTransform: it is not on the screen";
        return tap;
    }
    // Filled in before the checks, so a tap that fails still tells where it was aimed.
    tap.x = r.x + r.w / 2;
    tap.y = r.y + r.h / 2;
    if (!control.activeInHierarchy()) {
        tap.why = control.path() + " is hidden";
        return tap;
    }
    // Only the centre must be on the canvas; a control partly outside it can pass.
    if (r.w <= 0 || r.h <= 0 || tap.x < 0 || tap.y < 0 || tap.x >= kUiCanvasWidth ||
        tap.y >= kUiCanvasHeight) {
        tap.why = control.path() + " is off the screen (its centre is at " + at(tap.x, tap.y) + ")";
        return tap;
    }
    if (std::string ad = adsLayerAt(engine, tap.x, tap.y); !ad.empty()) {
        tap.why = control.path() + " is covered by " + ad + " at " + at(tap.x, tap.y);
        return tap;
    }
    auto under = uiObjectsAt(engine, tap.x, tap.y);
    SceneObject* reached = under.empty() ? nullptr : controlOf(under.front());
    if (reached == &control) {
        tap.reaches = true;
        return tap;
    }
    tap.blocker = under.empty() ? nullptr : under.front();
    if (!tap.blocker) {
        tap.why = "a tap at " + at(tap.x, tap.y) + " finds nothing of " + control.path();
    } else {
        tap.why =
            control.path() + " is covered by " + tap.blocker->path() + " at " + at(tap.x, tap.y);
        if (reached && reached != tap.blocker) tap.why += " (part of " + reached->path() + ")";
    }
    return tap;
}

}  // namespace wf
