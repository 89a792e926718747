// UiLayer: the scene's canvas through ImGui's draw lists, and the pointer rules of the controls.
#include "frontend/ui_layer.h"

#include <imgui.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "frontend/gl.h"
#include "frontend/ui_batches.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_focus.h"

namespace wf {

namespace {

// Splits text into the lines it shows as: at its own line breaks, and wrapped at `wrap` pixels.
std::vector<std::pair<const char*, const char*>> layoutLines(ImFont* font, float size, float wrap,
                                                             const std::string& text) {
    // The pairs point into `text`, so it must outlive the result. Empty text still gives one empty
    // line, and "a\n\nb" gives three, the middle one empty, so heights worked out from the count
    // keep blank lines.
    std::vector<std::pair<const char*, const char*>> out;
    const char* p = text.c_str();
    const char* end = p + text.size();
    float scale = size / font->FontSize;
    while (true) {
        const char* eol = p;
        while (eol < end && *eol != '\n') ++eol;
        // The body runs before the test, so a line with no characters still adds its entry.
        const char* q = p;
        do {
            const char* cut = wrap > 0 ? font->CalcWordWrapPositionA(scale, q, eol, wrap) : eol;
            // Forces at least one byte of progress, without which the loop could spin on the same
            // place; the min keeps the step from crossing the line break.
            if (cut <= q) cut = std::min(eol, q + 1);  // a word wider than the line
            const char* e = cut;
            while (e > q && e[-1] == ' ') --e;
            // Spaces at a wrap belong to neither line: they are trimmed from this line's end and
            // skipped before the next begins, so right and centre alignment measure only what
            // shows.
            out.push_back({q, e});
            q = cut;
            while (q < eol && *q == ' ') ++q;
        } while (q < eol);
        // Tested before stepping over the break, so text that ends in a line break gets a last
        // empty line and `p` never passes the terminator.
        if (eol >= end) break;
        p = eol + 1;
    }
    return out;
}

// Measures with the same line splitting and line height as drawText, so a box sized from this fits
// the text only when both are given the same wrap width.
ImVec2 textSize(ImFont* font, float size, float wrap, const std::string& text) {
    auto lines = layoutLines(font, size, wrap, text);
    float w = 0;
    for (auto& [a, b] : lines) w = std::max(w, font->CalcTextSizeA(size, FLT_MAX, 0, a, b).x);
    return ImVec2(w, size * float(lines.size()));
}

// Text in a rect, centred vertically, each line aligned left, centre or right.
void drawText(UiBatches& batches, ImDrawList* dl, ImFont* font, float size, float x, float y,
              float w, float h, const std::string& align, const std::string& text, ImU32 color,
              float wrap) {
    auto lines = layoutLines(font, size, wrap, text);
    struct Placed {
        const char *a, *b;
        float x;
    };
    // Lines are placed before any is drawn, because the batcher is told the box of the whole text
    // ahead of the first glyph.
    std::vector<Placed> placed;
    placed.reserve(lines.size());
    // Text taller than its rect spills equally above and below: three lines of 20 in a height of
    // 40 start 10 pixels above `y`.
    float top = y + (h - size * float(lines.size())) / 2;
    // Glyphs may reach a little past their advance and their line.
    float pad = 2 + size * 0.1f;
    // The x range starts inside out, so the first line's extent replaces it; the y range is
    // already known from the line count.
    UiBox box{FLT_MAX, top - pad, -FLT_MAX, top + size * float(lines.size()) + pad};
    for (auto& [a, b] : lines) {
        float lw = font->CalcTextSizeA(size, FLT_MAX, 0, a, b).x;
        // Any alignment other than "right" or "left" is centred, an empty or misspelt one
        // included.
        float lx = align == "right" ? x + w - lw : align == "left" ? x : x + (w - lw) / 2;
        box.x0 = std::min(box.x0, lx - pad);
        box.x1 = std::max(box.x1, lx + lw + pad);
        placed.push_back({a, b, lx});
    }
    batches.shape(box, false);
    float ly = top;
    for (const Placed& p : placed) {
        dl->AddText(font, size, ImVec2(p.x, ly), color, p.a, p.b);
        ly += size;
    }
}

// A rect's extent, with a margin for anti-aliased edges and outlines.
UiBox boxOf(ImVec2 a, ImVec2 b, float pad = 2) {
    // Takes the corners in either order, since min and max sort them per axis.
    return {std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad, std::max(a.x, b.x) + pad,
            std::max(a.y, b.y) + pad};
}

UiBox boxOf(std::initializer_list<ImVec2> corners) {
    // Starts inside out so the first corner sets all four sides. For a turned quad the result is
    // the upright box around it, with the same margin of 2 as the default above.
    UiBox box{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (ImVec2 p : corners) {
        box.x0 = std::min(box.x0, p.x - 2);
        box.y0 = std::min(box.y0, p.y - 2);
        box.x1 = std::max(box.x1, p.x + 2);
        box.y1 = std::max(box.y1, p.y + 2);
    }
    return box;
}

// Tests the packed colour, after rounding to a byte: an alpha of 0.999 becomes 255 and passes
// here, though fillsOpaque() asks the image's colour for a full 1.
bool fullAlpha(ImU32 c) {
    return ((c >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF;
}

// The tint darkens red, green and blue and leaves opacity alone; `alpha` scales opacity alone. A
// channel of 0.5 with tint 0.7 becomes 0.35, stored as 89.
ImU32 col(Color c, float tint = 1, float alpha = 1) {
    auto ch = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(ch(c.r * tint), ch(c.g * tint), ch(c.b * tint), ch(c.a * alpha)));
}

// Compares addresses and never reads through `c`, so it can be asked about a component that may
// already be gone. The object itself must be alive.
bool componentStillOn(const SceneObject& o, const Component* c) {
    for (auto& own : o.components())
        if (own.get() == c) return true;
    return false;
}

// Pressed controls look darker, disabled ones faded, as players expect of a touch UI.
float tintFor(const Selectable* s, float& alpha) {
    // Two results: the return value scales the colour, `alpha` the opacity. No control means
    // neither changes.
    alpha = 1;
    if (!s) return 1;
    if (!s->interactable) {
        alpha = 0.5f;
        return 0.6f;
    }
    return s->pressed() ? 0.7f : 1.0f;
}

}  // namespace

UiLayer::UiLayer(std::filesystem::path contentDir) : atlas_(std::move(contentDir)) {}
UiLayer::~UiLayer() = default;

void UiLayer::releaseTextures() {
    atlas_.release();
    flat_.release();
}

void UiLayer::refreshDrawables(Engine& engine) {
    // The lists hold raw pointers to objects and components, good only while the tree keeps its
    // shape. Each public method that walks them calls this first, and the engine's address is
    // compared as well because stamps of two engines could match.
    if (&engine == builtFor_ && engine.structureStamp() == builtStamp_) return;
    builtFor_ = &engine;
    builtStamp_ = engine.structureStamp();
    drawables_.clear();
    voices_.clear();
    // Pre-order, so an object's nearest ancestor with a rect is already listed.
    std::vector<std::pair<const SceneObject*, int>> open;  // ancestors with a rect
    engine.forEachObject([&](SceneObject& o) {
        for (auto& c : o.components())
            if (auto* a = dynamic_cast<AudioSource*>(c.get())) voices_.push_back(a);
        auto* rt = o.get<RectTransform>();
        if (!rt) return;
        // Climbs through all parents, not just the first, so objects without a rect are passed
        // over: for a panel holding a bare group holding a label, the label's listed ancestor is
        // the panel.
        auto inside = [&](const SceneObject* anc) {
            for (const SceneObject* p = o.parent(); p; p = p->parent())
                if (p == anc) return true;
            return false;
        };
        while (!open.empty() && !inside(open.back().first)) open.pop_back();
        Drawable d;
        d.object = &o;
        d.rect = rt;
        // After the pops above, whatever is left on top of the stack is an ancestor of this
        // object, and the nearest one that has a rect.
        d.parent = open.empty() ? -1 : open.back().second;
        d.control = o.get<Selectable>();
        d.image = o.get<Image>();
        d.button = o.get<Button>();
        d.slider = o.get<Slider>();
        d.field = o.get<InputField>();
        d.text = o.get<Text>();
        // Stores the index the push below will give. An index stays right when the vector grows,
        // where a pointer would not.
        open.push_back({&o, int(drawables_.size())});
        drawables_.push_back(d);
    });
}

// A sprite's rect, cut to the part of the sprite that can show, and drawn turned by `turn`
// radians about `mid` (counter-clockwise for positive angles, as on a y-up canvas).
void UiLayer::drawSprite(ImDrawList* dl, TexturedRect r, const UiAtlas::Sprite& s, ImU32 c,
                         float turn, ImVec2 mid) {
    // `r` is a copy, so trimming it leaves the caller's rect alone. The texture coordinates below
    // are read after the cut so that they match the trimmed corners.
    if (!cutToBox(r, s.box)) return;
    ImTextureID id = reinterpret_cast<ImTextureID>(intptr_t(s.texture));
    ImVec2 ua(s.s(r.u0), s.t(r.v0)), ub(s.s(r.u1), s.t(r.v1));
    if (turn == 0) {
        batches_.shape(boxOf(ImVec2(r.ax, r.ay), ImVec2(r.bx, r.by)), false, id);
        dl->AddImage(id, ImVec2(r.ax, r.ay), ImVec2(r.bx, r.by), ua, ub, c);
        return;
    }
    float cs = std::cos(turn), sn = std::sin(turn);
    // Window y runs down, hence the signs: at a quarter turn a point 10 to the right of `mid`
    // lands 10 above it, which is counter-clockwise on screen.
    auto at = [&](float x, float y) {
        float dx = x - mid.x, dy = y - mid.y;
        return ImVec2(mid.x + dx * cs + dy * sn, mid.y - dx * sn + dy * cs);
    };
    batches_.shape(boxOf({at(r.ax, r.ay), at(r.bx, r.ay), at(r.bx, r.by), at(r.ax, r.by)}), false,
                   id);
    // Corners and texture coordinates must go round in the same order, from top left through top
    // right and bottom right to bottom left, or the picture would twist.
    dl->AddImageQuad(id, at(r.ax, r.ay), at(r.bx, r.ay), at(r.bx, r.by), at(r.ax, r.by), ua,
                     ImVec2(ub.x, ua.y), ub, ImVec2(ua.x, ub.y), c);
}

// The order of the branches decides what combines. A horizontal or vertical gauge ignores its
// object's rotation, a partial radial one does too, and a full radial one falls through to be
// drawn like an ordinary image, turned or not.
void UiLayer::drawImage(ImDrawList* dl, const Drawable& d, const Rect& r, ImU32 c) {
    const Image& img = *d.image;
    const UiAtlas::Sprite* sprite = img.sprite.empty() ? nullptr : atlas_.get(img.sprite);
    float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
    ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
    const std::string& method = img.fillMethod;
    if (method == "horizontal" || method == "vertical") {
        if (fill <= 0) return;
        // Rect and texture range shrink together, so the picture is uncovered rather than
        // squashed. A vertical fill of 0.25 on a height of 200 draws the bottom 50 pixels with v
        // from 0.75 to 1.
        TexturedRect t{a.x, a.y, b.x, b.y, 0, 0, 1, 1};
        if (method == "horizontal") {
            t.bx = a.x + r.w * fill;
            t.u1 = fill;
        } else {  // fills from the bottom up
            t.ay = b.y - r.h * fill;
            t.v0 = 1 - fill;
        }
        if (sprite) {
            drawSprite(dl, t, *sprite, c, 0, {});
        } else {
            batches_.shape(boxOf(ImVec2(t.ax, t.ay), ImVec2(t.bx, t.by)), true, nullptr,
                           fullAlpha(c));
            dl->AddRectFilled(ImVec2(t.ax, t.ay), ImVec2(t.bx, t.by), c);
        }
    } else if (method == "radial" && fill < 1) {
        // Clockwise from the top, as a dial gauge fills.
        if (fill <= 0) return;
        // A full turn would take 48 triangles, so each spans about 7.5 degrees: a fill of 0.25
        // uses 12. The floor of 3 keeps tiny fills from being a single sliver.
        int segs = std::max(3, int(std::ceil(48 * fill)));
        ImVec2 mid((a.x + b.x) / 2, (a.y + b.y) / 2);
        // A dial without a sprite samples the font texture's white pixel, so both cases share the
        // vertex code below and the vertex colour shows unchanged.
        ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
        ImTextureID id = sprite ? reinterpret_cast<ImTextureID>(intptr_t(sprite->texture))
                                : ImGui::GetIO().Fonts->TexID;
        batches_.shape(boxOf(a, b), sprite == nullptr, id);
        dl->PushTextureID(id);
        // The reserved counts must equal what the loop writes: each PrimVtx adds one vertex and
        // one index, three per triangle.
        dl->PrimReserve(segs * 3, segs * 3);
        auto uv = [&](float u, float v) {
            return sprite ? ImVec2(sprite->s(u), sprite->t(v)) : white;
        };
        auto at = [&](float t) {
            // With y running down, t = 0 points to the top and growing angles run clockwise: t =
            // 0.25 gives angle 0, the right-hand side.
            float ang = 2 * float(M_PI) * t - float(M_PI) / 2;
            float ux = 0.5f + 0.5f * std::cos(ang), uy = 0.5f + 0.5f * std::sin(ang);
            // Out to the rect's edge so the full dial is the full rect.
            float k = 1.0f / std::max(std::abs(std::cos(ang)), std::abs(std::sin(ang)));
            // At 45 degrees the circle point is about 0.354 from the centre on each axis, and k of
            // about 1.414 moves it to 0.5, the rect's corner. The clamp absorbs rounding that
            // would sample outside the sprite.
            ux = std::clamp(0.5f + (ux - 0.5f) * k, 0.0f, 1.0f);
            uy = std::clamp(0.5f + (uy - 0.5f) * k, 0.0f, 1.0f);
            return std::pair{ImVec2(a.x + ux * r.w, a.y + uy * r.h), uv(ux, uy)};
        };
        for (int i = 0; i < segs; ++i) {
            auto [p0, u0] = at(fill * float(i) / float(segs));
            auto [p1, u1] = at(fill * float(i + 1) / float(segs));
            dl->PrimVtx(mid, uv(0.5f, 0.5f), c);
            dl->PrimVtx(p0, u0, c);
            dl->PrimVtx(p1, u1, c);
        }
        dl->PopTextureID();
    } else if (float turn = d.object->localRotation().toEuler().z; std::abs(turn) > 0.01f) {
        // A turned image (a needle on its dial) turns about its middle.
        float rad = turn * float(M_PI) / 180;
        ImVec2 mid((a.x + b.x) / 2, (a.y + b.y) / 2);
        if (sprite) {
            drawSprite(dl, {a.x, a.y, b.x, b.y, 0, 0, 1, 1}, *sprite, c, rad, mid);
        } else {
            float cs = std::cos(rad), sn = std::sin(rad);
            // Same turn as in drawSprite, but it takes offsets from the middle instead of window
            // positions.
            auto at = [&](float dx, float dy) {
                return ImVec2(mid.x + dx * cs + dy * sn, mid.y - dx * sn + dy * cs);
            };
            float hw = r.w / 2, hh = r.h / 2;
            // The upright box around a turned quad has corners the quad leaves bare, so no opacity
            // is passed here, unlike for the upright fills.
            batches_.shape(boxOf({at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh)}), true);
            dl->AddQuadFilled(at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh), c);
        }
    } else if (sprite) {
        drawSprite(dl, {a.x, a.y, b.x, b.y, 0, 0, 1, 1}, *sprite, c, 0, {});
    } else {
        batches_.shape(boxOf(a, b), true, nullptr, fullAlpha(c));
        // This is the one fill that leaves out what later opaque rects hide; gauges and turned
        // images are drawn whole.
        fillRect(dl, d, a, b, c);
    }
}

void UiLayer::place() {
    // Parents are listed before their children, so a parent's place is already this frame's when a
    // child adds to it: a parent at 100 and a child at 20 give 120.
    for (Drawable& d : drawables_) {
        const RectTransform& rt = *d.rect;
        d.x = rt.position.x + (d.parent >= 0 ? drawables_[size_t(d.parent)].x : 0);
        d.y = rt.position.y + (d.parent >= 0 ? drawables_[size_t(d.parent)].y : 0);
    }
}

bool UiLayer::fillsOpaque(const Drawable& d) const {
    const Image* img = d.image;
    float alpha = 1;
    // A control whose component is off counts as no control, as in draw(). The tint is dropped,
    // since a darker colour is still opaque.
    tintFor(d.control && d.control->enabled() ? d.control : nullptr, alpha);
    // Only what draw() fills as one opaque rectangle: a plain colour, not a gauge's fill, not
    // turned, not a control that fades while disabled.
    return img && img->enabled() && img->sprite.empty() && img->color.a >= 1 && alpha >= 1 &&
           (img->fillMethod == "none" || img->fillAmount >= 1) &&
           std::abs(d.object->localRotation().toEuler().z) <= 0.01f &&
           d.object->activeInHierarchy();
}

// Example: at height 1080 the scale is 1.5, so a full-width panel from canvas y 600 to 720 starts
// at row 900 and 180 rows are reported. With no such panel `top` stays at the height and the
// result is 0.
int UiLayer::coveredBottom(Engine& engine, int width, int height) {
    refreshDrawables(engine);
    place();
    // Kept in locals, so asking this does not change the scale that pointer positions are
    // converted with.
    float sx = float(width) / kCanvasWidth, sy = float(height) / kCanvasHeight;
    float top = float(height);
    for (const Drawable& d : drawables_) {
        if (!fillsOpaque(d)) continue;
        const RectTransform& rt = *d.rect;
        float x0 = d.x * sx, x1 = (d.x + rt.size.x) * sx;
        float y0 = d.y * sy, y1 = (d.y + rt.size.y) * sy;
        // The panel must reach both sides and the bottom, with half a pixel of slack for scaling
        // error. Among several, the one that starts highest decides.
        if (x0 <= 0.5f && x1 >= float(width) - 0.5f && y1 >= float(height) - 0.5f)
            top = std::min(top, y0);
    }
    // Rounding the top up leaves out a row that is only partly covered, so something behind it is
    // still drawn.
    return std::max(0, int(float(height) - std::ceil(top)));
}

bool UiLayer::opaqueRect(const Drawable& d, PixelRect& r, const SceneObject*& view) const {
    // Set before any test and left set even when the result is false, so callers should read
    // `view` only after a true result.
    view = nullptr;
    for (const PanelView& v : panelViews_)
        if (v.panel == d.object) view = d.object;
    if (view) {
        // The camera's picture replaces the image, so the image's colour and fill do not matter;
        // the fade of a disabled control still does.
        float alpha = 1;
        tintFor(d.control && d.control->enabled() ? d.control : nullptr, alpha);
        if (alpha < 1 || !d.object->activeInHierarchy()) return false;
    } else if (!fillsOpaque(d)) {
        return false;
    }
    // The pixels whose centres the rect's two triangles hold, whatever the rounding.
    const RectTransform& rt = *d.rect;
    // Rounds inwards so partly covered edge pixels are not claimed: 10.2 to 20.7 becomes 11 to 20.
    // A rect thinner than a pixel can come out empty, which the last line reports as false.
    float x = d.x * sx_, y = d.y * sy_;
    r = {int(std::ceil(x)), int(std::ceil(y)), int(std::floor(x + rt.size.x * sx_)),
         int(std::floor(y + rt.size.y * sy_))};
    return !r.empty();
}

void UiLayer::coveredRects(Engine& engine, int width, int height, std::vector<CoveredRect>& out) {
    out.clear();
    refreshDrawables(engine);
    place();
    // Unlike coveredBottom, this sets the members, because opaqueRect reads the scale from them.
    sx_ = float(width) / kCanvasWidth;
    sy_ = float(height) / kCanvasHeight;
    // A panel that showed its camera's picture last frame most likely shows it now; the
    // renderer keeps the rect only if it drew that picture.
    PixelRect r;
    const SceneObject* view = nullptr;
    for (const Drawable& d : drawables_)
        if (opaqueRect(d, r, view)) out.push_back({r, view});
}

void UiLayer::fillRect(ImDrawList* dl, const Drawable& d, ImVec2 a, ImVec2 b, ImU32 c) {
    // Works by address, so `d` must be the element inside drawables_ and not a copy of it.
    const int index = int(&d - drawables_.data());
    hidden_.clear();
    // Later indices are drawn on top, so only they can hide this rect; the strict comparison also
    // keeps an opaque panel from hiding itself. Rects that merely share an edge do not count as
    // overlapping.
    for (const auto& [i, r] : occluders_)
        if (i > index && float(r.x0) < b.x && a.x < float(r.x1) && float(r.y0) < b.y &&
            a.y < float(r.y1))
            hidden_.push_back(r);
    if (hidden_.empty()) {
        dl->AddRectFilled(a, b, c);
        return;
    }
    for (const ScreenRect& p : uncoveredParts({a.x, a.y, b.x, b.y}, hidden_))
        dl->AddRectFilled(ImVec2(p.x0, p.y0), ImVec2(p.x1, p.y1), c);
}

void UiLayer::draw(Engine& engine, int width, int height) {
    // The scale outlives this call: hit() and slideTo() divide by it to bring pointer positions
    // back to the canvas.
    sx_ = float(width) / kCanvasWidth;
    sy_ = float(height) / kCanvasHeight;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    ImFont* font = ImGui::GetFont();
    refreshDrawables(engine);
    place();
    batches_.begin(dl, flat_);
    // The opaque rects this frame draws, in order: what a plain panel has under a later one
    // is not filled (a map's frame under its picture, the strip under the gauges).
    occluders_.clear();
    PixelRect hid;
    const SceneObject* view = nullptr;
    // Collected for the whole list before anything is drawn, because fillRect needs to know what
    // comes after the rect it fills.
    for (size_t i = 0; i < drawables_.size(); ++i)
        if (opaqueRect(drawables_[i], hid, view)) occluders_.push_back({int(i), hid});

    // These are views into the Text components' own strings, so they are read only within this
    // call and cleared before the next use.
    shownTexts_.clear();  // texts on screen, so a caption does not repeat one
    for (Drawable& d : drawables_) {
        const RectTransform& rt = *d.rect;
        SceneObject& o = *d.object;
        if (!o.activeInHierarchy()) continue;
        Rect r{d.x * sx_, d.y * sy_, rt.size.x * sx_, rt.size.y * sy_};
        ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
        Selectable* sel = d.control && d.control->enabled() ? d.control : nullptr;
        float alpha = 1;
        float tint = tintFor(sel, alpha);

        const PanelView* view = nullptr;
        // With two views for one panel the later one wins, as the loop does not stop at a match;
        // opaqueRect does not depend on which.
        for (const PanelView& v : panelViews_)
            if (v.panel == &o) view = &v;
        if (view) {
            // GL rows run bottom-up; a mirror also swaps left and right.
            ImTextureID id = reinterpret_cast<ImTextureID>(intptr_t(view->texture));
            batches_.shape(boxOf(a, b), false, id);
            ImVec2 ua(view->mirror ? 1.0f : 0.0f, 1), ub(view->mirror ? 0.0f : 1.0f, 0);
            dl->AddImage(id, a, b, ua, ub, IM_COL32(255, 255, 255, int(255 * alpha)));
        } else if (d.image && d.image->enabled()) {
            drawImage(dl, d, r, col(d.image->color, tint, alpha));
        } else if (d.button && d.button->enabled()) {
            // A button without an image still needs something to press.
            batches_.shape(boxOf(a, b), true);
            dl->AddRectFilled(a, b, col({0.25f, 0.45f, 0.75f, 0.9f}, tint, alpha), 6 * sy_);
        }

        if (Slider* s = d.slider; s && s->enabled()) {
            float range = s->maxValue - s->minValue;
            // Equal limits would divide by zero, so the knob then sits at the left end. With
            // limits -10 and 10, a value of 5 gives 0.75.
            float t = range != 0 ? std::clamp((s->value - s->minValue) / range, 0.0f, 1.0f) : 0;
            float midY = r.y + r.h / 2, th = std::max(4.0f, r.h * 0.25f);
            // The knob's centre travels the full width, so at either end half of it hangs outside
            // the rect; the box below is widened by `knob` for that.
            float knob = r.h * Slider::kKnobShare, reach = std::max(th / 2, knob);
            batches_.shape(
                boxOf(ImVec2(a.x - knob, midY - reach), ImVec2(b.x + knob, midY + reach)), true);
            dl->AddRectFilled(ImVec2(a.x, midY - th / 2), ImVec2(b.x, midY + th / 2),
                              col({0.2f, 0.2f, 0.22f, 0.9f}, 1, alpha), th / 2);
            dl->AddRectFilled(ImVec2(a.x, midY - th / 2), ImVec2(a.x + r.w * t, midY + th / 2),
                              col({0.3f, 0.7f, 0.35f, 1}, tint, alpha), th / 2);
            dl->AddCircleFilled(ImVec2(a.x + r.w * t, midY), knob,
                                col({0.95f, 0.95f, 0.95f, 1}, tint, alpha));
        }

        if (InputField* f = d.field; f && f->enabled()) {
            // The address alone is not enough: once the edited object is gone, a new field could
            // be created at the same place.
            bool focused = editField_ == f && !editObj_.expired();
            batches_.shape(boxOf(a, b), true);
            dl->AddRectFilled(a, b, col({0.97f, 0.97f, 0.97f, 0.95f}, tint, alpha), 4 * sy_);
            // ImGui draws its outlines from its font texture, and so the text and the caret,
            // which stay inside the field.
            batches_.shape(boxOf(a, b, 4), false);
            dl->AddRect(a, b,
                        col(focused ? Color{0.2f, 0.5f, 0.95f, 1} : Color{0.4f, 0.4f, 0.4f, 1}),
                        4 * sy_, 0, focused ? 2.0f : 1.0f);
            // Typing goes into editText_, and the field's own text stays as it was until
            // commitEdit, so the focused field has to show the working copy.
            const std::string& shown = focused ? editText_ : f->text;
            bool placeholder = shown.empty();
            const std::string& txt = placeholder ? f->placeholder : shown;
            // Six tenths of the field's height, capped at 28 canvas units: at scale 1 a field 40
            // high gets 24, one 60 high gets 28.
            float size = std::min(r.h * 0.6f, 28 * sy_);
            ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, txt.c_str());
            ImVec2 p(a.x + 8 * sx_, r.y + (r.h - ts.y) / 2);
            dl->PushClipRect(a, b, true);
            dl->AddText(font, size, p,
                        placeholder ? col({0.5f, 0.5f, 0.5f, 1}) : col({0.1f, 0.1f, 0.1f, 1}),
                        txt.c_str());
            // The caret shows for the first 0.6 of each second. Beside a placeholder it stands at
            // the start, since nothing has been typed yet.
            if (focused && std::fmod(ImGui::GetTime(), 1.0) < 0.6) {
                float cx2 = placeholder ? p.x : p.x + ts.x + 1;
                dl->AddLine(ImVec2(cx2, p.y), ImVec2(cx2, p.y + size), col({0.1f, 0.1f, 0.1f, 1}),
                            2);
            }
            dl->PopClipRect();
        }

        if (Text* t = d.text; t && t->enabled() && !t->text.empty()) {
            float size = std::max(1.0f, t->fontSize * sy_ * engine.device().textScale());
            // Every text wraps at its rect's width and keeps its own line breaks.
            drawText(batches_, dl, font, size, r.x, r.y, r.w, r.h, t->alignment, t->text,
                     col(t->color, 1, alpha), r.w);
            // Only text that was really drawn is noted; hidden, switched-off or empty texts do not
            // suppress a caption.
            shownTexts_.push_back(t->text);
        }
    }

    // The keyboard's and the pad's focus: a ring a player can find on any panel colour (a
    // light line inside a dark one).
    if (UiFocus& focus = UiFocus::of(engine); focus.ringShown()) {
        UiRect fr;
        if (SceneObject* f = focus.focused(); f && uiRectOf(*f, fr)) {
            ImVec2 a(fr.x * sx_ - 4, fr.y * sy_ - 4),
                b((fr.x + fr.w) * sx_ + 4, (fr.y + fr.h) * sy_ + 4);
            batches_.top(false);
            dl->AddRect(ImVec2(a.x - 2, a.y - 2), ImVec2(b.x + 2, b.y + 2),
                        IM_COL32(10, 10, 14, 255), 8 * sy_, 0, 3.0f);
            dl->AddRect(a, b, IM_COL32(255, 212, 59, 255), 6 * sy_, 0, 3.0f);
        }
    }

    // Captions of what is being said, unless the scene already shows the same words.
    if (engine.prefs().getInt(kSubtitlesKey, 1) != 0) {
        std::string said;
        for (AudioSource* a : voices_) {
            // The match is on the whole string: a caption that is merely part of a longer text on
            // screen is still shown.
            if (a->subtitle.empty() || !a->isPlaying() || !a->object().activeInHierarchy() ||
                std::find(shownTexts_.begin(), shownTexts_.end(), a->subtitle) != shownTexts_.end())
                continue;
            said += (said.empty() ? "" : "\n") + a->subtitle;
        }
        if (!said.empty()) {
            float size = 26 * sy_;
            float bw = 1000 * sx_, x = (float(width) - bw) / 2;
            // This wrap width must equal the one given to drawText below, or the box would be
            // sized for different line breaks. The 40 is the padding of 20 on each side.
            ImVec2 total = textSize(font, size, bw - 40 * sx_, said);
            // The bottom edge is fixed 40 canvas units up and the box grows upwards: at scale 1,
            // two lines make it 52 + 24 = 76 high, starting at 720 - 40 - 76 = 604.
            float bh = total.y + 24 * sy_, y = float(height) - 40 * sy_ - bh;
            batches_.top(true);
            dl->AddRectFilled(ImVec2(x, y), ImVec2(x + bw, y + bh), IM_COL32(10, 12, 18, 190),
                              8 * sy_);
            batches_.top(false);
            drawText(batches_, dl, font, size, x + 20 * sx_, y, bw - 40 * sx_, bh, "center", said,
                     IM_COL32(255, 255, 255, 255), bw - 40 * sx_);
        }
    }

    // What the machine could not do for the player (a link with no browser), above everything.
    if (const std::string& notice = engine.device().playerNotice(); !notice.empty()) {
        float size = 22 * sy_;
        float bw = 900 * sx_, x = (float(width) - bw) / 2, y = 24 * sy_;
        ImVec2 total = textSize(font, size, bw - 40 * sx_, notice);
        // The notice hangs from a fixed top edge and grows downwards, the reverse of the captions.
        float bh = total.y + 20 * sy_;
        batches_.top(true);
        dl->AddRectFilled(ImVec2(x, y), ImVec2(x + bw, y + bh), IM_COL32(70, 20, 20, 225), 8 * sy_);
        batches_.top(false);
        drawText(batches_, dl, font, size, x + 20 * sx_, y, bw - 40 * sx_, bh, "center", notice,
                 IM_COL32(255, 255, 255, 255), bw - 40 * sx_);
    }

    // A background load shows its progress whatever the scene's own loading screen does.
    if (std::optional<float> p = engine.scenes().backgroundProgress()) {
        float w = float(width), h = float(height);
        float bw = w * 0.5f, bh = std::max(6.0f, 10 * sy_);
        // Starts at the height where the caption box ends, so the two do not overlap.
        ImVec2 a((w - bw) / 2, h - 40 * sy_), b(a.x + bw, a.y + bh);
        batches_.top(true);
        dl->AddRectFilled(a, b, IM_COL32(20, 20, 24, 200), bh / 2);
        dl->AddRectFilled(a, ImVec2(a.x + bw * std::clamp(*p, 0.0f, 1.0f), b.y),
                          IM_COL32(240, 190, 40, 255), bh / 2);
    }
    // Pairs with begin() above; no path through the drawing returns before it.
    batches_.end();
}

SceneObject* UiLayer::hit(Engine& engine, float x, float y) const {
    return uiControlAt(engine, x / sx_, y / sy_);
}

Selectable* UiLayer::grabbed() const {
    // The weak pointer is checked before the raw one is used, so a control removed during a press
    // gives null here. Callers must expect null at any time between press and release.
    auto obj = grabbedObj_.lock();
    if (!obj || obj->destroyed() || !componentStillOn(*obj, grabbedCtl_)) return nullptr;
    return grabbedCtl_;
}

void UiLayer::slideTo(float x) {
    // A null grab and a control that is not a slider both end here, so callers need not check the
    // kind.
    auto* s = dynamic_cast<Slider*>(grabbed());
    if (!s) return;
    auto* rt = s->object().get<RectTransform>();
    if (!rt) return;
    float cx, cy, cw, ch;
    rt->canvasRect(cx, cy, cw, ch);
    // Example: a track at canvas x 400, 200 wide, pressed at 450 gives 0.25, which on limits 0 to
    // 8 is the value 2. Beyond the ends it stays at the limit.
    float t = cw > 0 ? std::clamp((x / sx_ - cx) / cw, 0.0f, 1.0f) : 0;
    s->slide(s->minValue + t * (s->maxValue - s->minValue));
}

void UiLayer::beginEdit(SceneObject& o) {
    auto* f = o.get<InputField>();
    // Opening the field already being edited changes nothing, so what has been typed so far is
    // kept.
    if (!f || editField_ == f) return;
    // The old field must be committed first: commitEdit clears the edit state, and would wipe what
    // the lines below set.
    if (editField_) commitEdit();
    editObj_ = o.weak_from_this();
    editField_ = f;
    editText_ = f->text;
}

void UiLayer::pointerDown(Engine& engine, float x, float y) {
    UiFocus::of(engine).pointerUsed();
    SceneObject* o = hit(engine, x, y);
    Selectable* s = o ? o->get<Selectable>() : nullptr;
    // Runs before the check on whether the control reacts, so a press on empty space or on a
    // disabled control also ends typing.
    if (editField_ && (!s || s != editField_)) commitEdit();
    if (!s || !s->canReact()) return;
    // Recorded before the calls below, because slideTo finds its slider through grabbed().
    grabbedObj_ = o->weak_from_this();
    grabbedCtl_ = s;
    s->pointerDown();
    if (dynamic_cast<Slider*>(s)) {
        slideTo(x);
        Pointer::of(engine).holdControl(*o, true);  // a knob (or the wheel) is dragged
    }
    // Any other field was committed above, so overwriting the edit state here loses no text.
    if (auto* f = dynamic_cast<InputField*>(s); f && editField_ != f) {
        editObj_ = o->weak_from_this();
        editField_ = f;
        editText_ = f->text;
    }
}

void UiLayer::pointerMove(Engine&, float x, float) {
    if (grabbed()) slideTo(x);
}

void UiLayer::pointerUp(Engine& engine, float x, float y) {
    // The grab is read, then dropped before the control's handlers run, so the press is over
    // whatever they do.
    Selectable* s = grabbed();
    grabbedObj_.reset();
    grabbedCtl_ = nullptr;
    if (!s) return;
    s->pointerUp();
    // A tap counts where it was released on the control it began on.
    if (auto* b = dynamic_cast<Button*>(s)) {
        // Hit-tested again at the release point: sliding off a button before letting go releases
        // it without a click, and so does another control now lying on top.
        SceneObject* o = hit(engine, x, y);
        if (o && o->get<Selectable>() == s) b->click();
    }
}

bool UiLayer::editing() const {
    // With no edit under way the weak pointer is empty and this is false, so editField_ is not
    // used without this check in the typing methods.
    auto obj = editObj_.lock();
    return obj && !obj->destroyed() && componentStillOn(*obj, editField_);
}

void UiLayer::textInput(const char* utf8) {
    if (!editing()) return;
    // Built aside first, so input that would pass the limit is refused whole and the text stays as
    // it was. A limit of 0 or less means none.
    std::string next = editText_ + utf8;
    int limit = editField_->characterLimit;
    if (limit > 0) {
        // Counts characters, not bytes: a name with accents must not lose its last letter.
        int chars = 0;
        // UTF-8 continuation bytes have the top bits 10 and are skipped: an accented e stored as
        // C3 A9 counts once.
        for (unsigned char c : next)
            if ((c & 0xC0) != 0x80) ++chars;
        if (chars > limit) return;
    }
    editText_ = std::move(next);
}

void UiLayer::backspace() {
    if (!editing() || editText_.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a character of several bytes goes as
    // a whole and no broken UTF-8 is left.
    size_t i = editText_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(editText_[i]) & 0xC0) == 0x80) --i;
    editText_.erase(i);
}

void UiLayer::commitEdit() {
    // Must come before the resets, which clear both the text and what editing() checks. If the
    // field has gone the typed text is dropped, and with no edit open the call changes nothing.
    if (editing()) editField_->type(editText_);
    editObj_.reset();
    editField_ = nullptr;
    editText_.clear();
}

}  // namespace wf
