// The UI hit test: which object of the canvas is under a point, topmost first, and whether a tap
// on a control reaches it. The window's pointer and the script runner's taps both go through it,
// so a scenario cannot tap what a player could not.
//
// Objects are drawn in tree order (pre-order, roots in order), so the last one drawn under a
// point is on top. Only what is drawn takes the pointer: an object active in the hierarchy with a
// RectTransform and an enabled Image, or a control (any Selectable). The topmost object takes the
// pointer for the nearest enabled control among itself and its parents, so an icon or label
// inside a button presses it, and a panel drawn above a button blocks it. Above the canvas sits
// the ads layer (platform/ads/ads_layer.h): a banner, a full-screen ad or the consent form takes
// the pointer before any object does.
#pragma once

#include <string>
#include <vector>

namespace wf {

class Engine;
class SceneObject;

// Canvas coordinates: the 1280x720 reference canvas, y down.
inline constexpr float kUiCanvasWidth = 1280;
inline constexpr float kUiCanvasHeight = 720;

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const {
        return px >= x && py >= y && px < x + w && py < y + h;
    }
};

// The object's rect on the canvas; false when it has no RectTransform.
bool uiRectOf(const SceneObject& o, UiRect& out);

// Every object that takes the pointer at (x, y), topmost first.
std::vector<SceneObject*> uiObjectsAt(const Engine& engine, float x, float y);

// The object whose control a pointer at (x, y) reaches, or null when nothing is there or what is
// on top belongs to no control. The control may still refuse the pointer (not interactable); it
// takes it all the same, so nothing below reacts either.
SceneObject* uiControlAt(const Engine& engine, float x, float y);

// Where a player would tap `control` (its rect's centre) and whether that tap reaches it.
struct UiTap {
    bool reaches = false;
    float x = 0, y = 0;
    SceneObject* blocker = nullptr;  // what took the tap instead, if anything
    std::string why;                 // for a tap that does not reach: "covered by /Canvas/Panel"
};
UiTap uiTapOn(const Engine& engine, const SceneObject& control);

}  // namespace wf
