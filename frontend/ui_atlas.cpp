// UiAtlas: sprite files into shelves of shared pages, each with a copied border so that filtering
// at its edges reads what clamping a texture of its own would.
#include "frontend/ui_atlas.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>

#include "frontend/gl.h"
#include "platform/core/log.h"

namespace wf {

SpriteBox visibleBox(const unsigned char* rgba, int w, int h) {
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
    // A bilinear sample reads the two texels round it: past half a texel beyond the box it reads
    // clear ones only. One more texel keeps the filter's rounding well inside.
    auto lo = [](int t, int n) { return std::max(0.0f, float(t) - 1.5f) / float(n); };
    auto hi = [](int t, int n) { return std::min(float(n), float(t) + 1.5f) / float(n); };
    return {lo(x0, w), lo(y0, h), hi(x1, w), hi(y1, h)};
}

namespace {

// One axis of a textured rect: screen p0..p1 showing texture u0..u1, cut to lo..hi of the texture.
bool cutAxis(float& p0, float& p1, float& u0, float& u1, float lo, float hi) {
    if (u0 == u1) return lo <= u0 && u0 <= hi;
    float a = std::max(std::min(u0, u1), lo), b = std::min(std::max(u0, u1), hi);
    if (a >= b) return false;
    auto at = [&](float u) { return p0 + (u - u0) / (u1 - u0) * (p1 - p0); };
    if (u0 > u1) std::swap(a, b);  // mirrored: the screen's start shows the larger coordinate
    float n0 = at(a), n1 = at(b);
    p0 = n0, p1 = n1, u0 = a, u1 = b;
    return true;
}

// Filtered, clamped at its edges, as a sprite of its own would be.
unsigned newTexture(int w, int h, const unsigned char* rgba) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

}  // namespace

bool cutToBox(TexturedRect& r, const SpriteBox& box) {
    if (box.empty()) return false;
    return cutAxis(r.ax, r.bx, r.u0, r.u1, box.u0, box.u1) &&
           cutAxis(r.ay, r.by, r.v0, r.v1, box.v0, box.v1);
}

UiAtlas::UiAtlas(std::filesystem::path contentDir) : content_(std::move(contentDir)) {}
UiAtlas::~UiAtlas() = default;

void UiAtlas::release() {
    for (Page& p : pages_)
        if (p.texture) glDeleteTextures(1, &p.texture);
    for (unsigned t : own_) glDeleteTextures(1, &t);
    pages_.clear();
    own_.clear();
    sprites_.clear();
}

bool UiAtlas::place(int w, int h, int& page, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    for (size_t i = 0; i < pages_.size(); ++i) {
        Page& p = pages_[i];
        if (p.x + w > kPageSize) {  // the next shelf
            p.shelfY += p.shelfH;
            p.shelfH = 0;
            p.x = 0;
        }
        if (p.shelfY + h > kPageSize) continue;
        page = int(i), x = p.x, y = p.shelfY;
        p.x += w;
        p.shelfH = std::max(p.shelfH, h);
        return true;
    }
    Page p;
    // Left undefined: no sample reaches past a sprite's copied border.
    p.texture = newTexture(kPageSize, kPageSize, nullptr);
    pages_.push_back(p);
    return place(w, h, page, x, y);
}

const UiAtlas::Sprite* UiAtlas::get(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end())
        return it->second.texture ? &it->second : nullptr;
    Sprite& s = sprites_[path];
    auto file = content_ / path;
    int n = 0;
    unsigned char* px = stbi_load(file.c_str(), &s.w, &s.h, &n, 4);
    if (!px) {
        // Drawn as its colour alone; one line per sprite, not per frame.
        Log::warn("sprite '" + path + "' does not load (" + file.string() + "); drawing its colour",
                  "ui");
        return nullptr;
    }
    s.box = visibleBox(px, s.w, s.h);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int page = 0, x = 0, y = 0;
    if (s.w <= kMaxPacked && s.h <= kMaxPacked && place(s.w + 2, s.h + 2, page, x, y)) {
        // The sprite with its edge texels copied once round it.
        int bw = s.w + 2, bh = s.h + 2;
        std::vector<unsigned char> block(size_t(bw) * size_t(bh) * 4);
        for (int by = 0; by < bh; ++by) {
            int sy = std::clamp(by - 1, 0, s.h - 1);
            for (int bx = 0; bx < bw; ++bx) {
                int sx = std::clamp(bx - 1, 0, s.w - 1);
                std::memcpy(&block[(size_t(by) * size_t(bw) + size_t(bx)) * 4],
                            &px[(size_t(sy) * size_t(s.w) + size_t(sx)) * 4], 4);
            }
        }
        s.texture = pages_[size_t(page)].texture;
        glBindTexture(GL_TEXTURE_2D, s.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
        float size = float(kPageSize);
        s.s0 = float(x + 1) / size;
        s.t0 = float(y + 1) / size;
        s.s1 = float(x + 1 + s.w) / size;
        s.t1 = float(y + 1 + s.h) / size;
    } else {
        s.texture = newTexture(s.w, s.h, px);
        own_.push_back(s.texture);
    }
    stbi_image_free(px);
    return &s;
}

}  // namespace wf
