// ScreenCover: the parts of the window the opaque UI hides, and the rectangles that are left
// for the 3D image. On software GL every stretched pixel costs its texture fetch: what a panel
// hides need not be stretched (nor, in the smaller 3D image, drawn).
#pragma once

#include <vector>

namespace wf {

class SceneObject;

// Whole pixels [x0, x1) x [y0, y1), rows from the top as the UI counts them.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const PixelRect&) const = default;
};

// A rectangle the UI fills with opaque pixels this frame.
struct CoveredRect {
    PixelRect rect;
    // A panel that shows its camera's picture: it covers only when the picture was drawn.
    const SceneObject* view = nullptr;
};

// The window's w x h pixels less the covered ones, as few non-overlapping rectangles as a
// sweep from the top gives (each band's gaps, joined with the same gaps of the band above).
std::vector<PixelRect> uncoveredRects(int w, int h, const std::vector<PixelRect>& covered);

// A shape's rect in window pixels, at any fraction of one.
struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// What of the rect the covered pixels leave: the same pixels' centres as the rect holds, less
// the covered ones. The pieces' outer edges are the rect's own, their inner edges the covered
// rectangles' pixel edges.
std::vector<ScreenRect> uncoveredParts(const ScreenRect& r, const std::vector<PixelRect>& covered);

}  // namespace wf
