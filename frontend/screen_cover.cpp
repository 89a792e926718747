// ScreenCover: the window less the covered rectangles, by bands between their edges.
#include "frontend/screen_cover.h"

#include <algorithm>
#include <cmath>

namespace wf {

// The top and bottom edges of the covered rectangles cut the window into bands. Inside one band
// the covered columns do not change, so a single left-to-right pass finds its gaps.
std::vector<PixelRect> uncoveredRects(int w, int h, const std::vector<PixelRect>& covered) {
    std::vector<PixelRect> clipped;
    std::vector<int> edges{0, h};
    for (PixelRect r : covered) {
        r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, w), std::min(r.y1, h)};
        if (r.empty()) continue;
        clipped.push_back(r);
        edges.push_back(r.y0);
        edges.push_back(r.y1);
    }
    std::sort(edges.begin(), edges.end());
    // Without repeated edges, each band has some height.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<PixelRect> out;
    std::vector<size_t> open, next;  // rects of `out` that end at the current band's top
    std::vector<std::pair<int, int>> spans;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e], bottom = edges[e + 1];
        if (top >= h || bottom <= 0) continue;
        spans.clear();
        for (const PixelRect& r : clipped)
            if (r.y0 <= top && r.y1 >= bottom) spans.push_back({r.x0, r.x1});
        std::sort(spans.begin(), spans.end());
        next.clear();
        // Adds a gap of this band, lengthening the rectangle above when both its sides match.
        // Indices are kept because out may reallocate as it grows.
        auto gap = [&](int x0, int x1) {
            if (x0 >= x1) return;
            for (size_t i : open)
                if (out[i].x0 == x0 && out[i].x1 == x1) {
                    out[i].y1 = bottom;
                    next.push_back(i);
                    return;
                }
            next.push_back(out.size());
            out.push_back({x0, top, x1, bottom});
        };
        int x = 0;
        // With w 100 and spans 10-40, 20-30 and 60-80, the gaps are 0-10, 40-60 and 80-100. The
        // max stops the nested 20-30 from pulling x back.
        for (auto [a, b] : spans) {
            gap(x, a);
            x = std::max(x, b);
        }
        gap(x, w);
        // Only rectangles reaching this band's bottom stay open, so none can grow across a covered
        // band.
        open.swap(next);
    }
    return out;
}

std::vector<ScreenRect> uncoveredParts(const ScreenRect& r, const std::vector<PixelRect>& covered) {
    // On the grid of whole pixels round the rect; the pieces at its border take its own edges.
    int gx = int(std::floor(r.x0)), gy = int(std::floor(r.y0));
    // An x range of 10.3 to 20.6 gives gx 10 and w 11. A cover from 12 to 15 over its full height
    // leaves 10.3-12 and 15-20.6.
    int w = int(std::ceil(r.x1)) - gx, h = int(std::ceil(r.y1)) - gy;
    std::vector<ScreenRect> out;
    if (w <= 0 || h <= 0) return out;
    std::vector<PixelRect> local;
    for (const PixelRect& c : covered)
        local.push_back({c.x0 - gx, c.y0 - gy, c.x1 - gx, c.y1 - gy});
    for (const PixelRect& p : uncoveredRects(w, h, local))
        out.push_back({p.x0 == 0 ? r.x0 : float(p.x0 + gx), p.y0 == 0 ? r.y0 : float(p.y0 + gy),
                       p.x1 == w ? r.x1 : float(p.x1 + gx), p.y1 == h ? r.y1 : float(p.y1 + gy)});
    return out;
}

}  // namespace wf
