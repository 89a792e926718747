// UiAtlas: the UI's sprites packed into shared textures as they are first drawn, so that a row
// of icons is one draw call, each with the box of its pixels that can show anything, so that
// see-through margins (most of a needle's square) are not drawn at all.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wf {

// The part of a sprite that can show: its texels with any alpha, widened so that a bilinear
// sample outside it reads only clear texels. In the sprite's own 0..1 coordinates.
struct SpriteBox {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool empty() const { return u0 >= u1 || v0 >= v1; }
};
SpriteBox visibleBox(const unsigned char* rgba, int w, int h);

// A textured rect: screen corners a..b showing the sprite's u0..u1 x v0..v1 (u0 > u1 draws it
// mirrored). Cuts it to the part that shows `box`; false when nothing of it does.
struct TexturedRect {
    float ax, ay, bx, by;
    float u0, v0, u1, v1;
};
bool cutToBox(TexturedRect& r, const SpriteBox& box);

class UiAtlas {
  public:
    // Sprites larger than this on a side get a texture of their own.
    static constexpr int kMaxPacked = 256;
    static constexpr int kPageSize = 1024;

    explicit UiAtlas(std::filesystem::path contentDir);
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    struct Sprite {
        unsigned texture = 0;
        int w = 0, h = 0;
        // Where the sprite's 0..1 lies in its texture.
        float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
        SpriteBox box;
        // Its own 0..1 coordinates to its texture's.
        float s(float u) const { return s0 + u * (s1 - s0); }
        float t(float v) const { return t0 + v * (t1 - t0); }
    };
    // The sprite at a content path, loaded on first use; nullptr when it does not load (one
    // warning line naming the file, the first time).
    const Sprite* get(const std::string& path);

    int pages() const { return int(pages_.size()); }
    // Deletes the GL textures; call while the context is current.
    void release();

  private:
    struct Page {
        unsigned texture = 0;
        int shelfY = 0, shelfH = 0, x = 0;  // the open shelf
    };
    bool place(int w, int h, int& page, int& x, int& y);

    std::filesystem::path content_;
    std::map<std::string, Sprite> sprites_;  // texture 0: does not load
    std::vector<Page> pages_;
    std::vector<unsigned> own_;  // textures of sprites too large to pack
};

}  // namespace wf
