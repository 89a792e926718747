// Window tests of the UI's pictures: sprites drawn from the shared atlas show their own texels
// where their rects say (plain, turned, filled, too large to pack, many pages of them), a missing
// sprite logs and draws its colour, and plain panels blend as before.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/frontend/window_support.h"

namespace {

using namespace wf_window_test;

struct Rgba {
    unsigned char r, g, b, a;
};

// A w x h picture, clear but for a centred square half its width, whose left half is `left`
// and right half `right`.
void writeSplit(const fs::path& file, int w, Rgba left, Rgba right) {
    std::vector<Rgba> px(size_t(w) * size_t(w), Rgba{0, 0, 0, 0});
    for (int y = w / 4; y < 3 * w / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = x < w / 2 ? left : right;
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(stbi_write_png(file.c_str(), w, w, 4, px.data(), w * 4));
}

void writeSolid(const fs::path& file, int w, Rgba c) {
    std::vector<Rgba> px(size_t(w) * size_t(w), c);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(stbi_write_png(file.c_str(), w, w, 4, px.data(), w * 4));
}

std::string image(const std::string& name, int x, int y, int w, int h, const std::string& extra,
                  const std::string& rotation = "[0, 0, 0]") {
    std::ostringstream o;
    o << R"(, { "name": ")" << name << R"(", "rotation": )" << rotation << R"(, "components": [
        { "type": "RectTransform", "position": [)"
      << x << ", " << y << R"(, 0], "size": [)" << w << ", " << h << R"(, 0] },
        { "type": "Image", )"
      << extra << " } ] }";
    return o.str();
}

// The many-sprite grid: 30 sprites of 200 x 200 fill more than one atlas page.
constexpr int kMany = 30;

Rgba manyColour(int i) {
    return Rgba{static_cast<unsigned char>(40 + 7 * i), static_cast<unsigned char>(200 - 6 * i),
                static_cast<unsigned char>(i % 2 ? 220 : 60), 255};
}

TEST(WindowSprites, SpritesShowTheirOwnTexelsWhereTheirRectsSay) {
    fs::path dir = scratch("sprites");
    fs::path content = dir / "content";
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    writeSplit(content / "sprites" / "split.png", 16, red, blue);
    writeSolid(content / "sprites" / "big.png", 300, Rgba{255, 0, 255, 255});
    for (int i = 0; i < kMany; ++i)
        writeSolid(content / "sprites" / ("many" + std::to_string(i) + ".png"), 200, manyColour(i));
    fs::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "scenes.json") << R"({ "scenes": ["Sprites"] })";
    std::ostringstream o;
    o << R"({ "scene": "Sprites", "objects": [
  { "name": "Canvas", "components": [ { "type": "RectTransform", "size": [1280, 720, 0] } ],
    "children": [ { "name": "Back", "components": [
        { "type": "RectTransform", "size": [1280, 720, 0] },
        { "type": "Image", "color": [0, 0.5019608, 0, 1] } ] })";
    // 160 x 160: the split square fills the middle 80 x 80, red left of blue.
    o << image("Plain", 100, 100, 160, 160, R"("sprite": "sprites/split.png")");
    o << image("Turned", 400, 100, 160, 160, R"("sprite": "sprites/split.png")", "[0, 0, 90]");
    o << image("Half", 700, 100, 160, 160,
               R"("sprite": "sprites/split.png", "fillAmount": 0.5, "fillMethod": "horizontal")");
    o << image("Missing", 100, 400, 100, 100,
               R"("sprite": "sprites/nope.png", "color": [1, 0.5, 0, 1])");
    o << image("Big", 400, 400, 100, 100, R"("sprite": "sprites/big.png")");
    o << image("Glass", 1000, 100, 160, 160, R"("color": [1, 0, 0, 0.5])");
    for (int i = 0; i < kMany; ++i)
        o << image("Many" + std::to_string(i), 600 + 40 * (i % 15), 400 + 40 * (i / 15), 30, 30,
                   R"("sprite": "sprites/many)" + std::to_string(i) + R"(.png")");
    o << "\n] } ] }\n";
    std::ofstream(content / "scenes" / "Sprites.json") << o.str();

    Outcome r = runWindowed(dir, "--content '" + content.string() + "' --frames 3 --screenshot '" +
                                     (dir / "shot.png").string() + "'");
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.rc, 0) << r.err;
    Shot s;
    ASSERT_TRUE(s.load(dir / "shot.png"));
    ASSERT_EQ(s.w, 1280);
    auto box = [&](int r0, int g0, int b0, int x0, int y0, int x1, int y1, int tol = 24) {
        return s.share(r0, g0, b0, x0 / 1280.0, y0 / 720.0, x1 / 1280.0, y1 / 720.0, tol);
    };
    // The clear margin shows the green behind; red then blue across the middle; checked clear of
    // the seams that filtering a 10x magnified sprite blurs.
    EXPECT_GT(box(0, 128, 0, 100, 100, 134, 260), 0.99) << "clear left margin";
    EXPECT_GT(box(0, 128, 0, 226, 100, 260, 260), 0.99) << "clear right margin";
    EXPECT_GT(box(0, 128, 0, 100, 100, 260, 134), 0.99) << "clear top margin";
    EXPECT_GT(box(255, 0, 0, 148, 148, 172, 212), 0.99) << "red left half";
    EXPECT_GT(box(0, 0, 255, 188, 148, 212, 212), 0.99) << "blue right half";
    // Turned a quarter counter-clockwise: the left half is at the bottom.
    EXPECT_GT(box(0, 0, 255, 448, 148, 512, 172), 0.99) << "turned: blue on top";
    EXPECT_GT(box(255, 0, 0, 448, 188, 512, 212), 0.99) << "turned: red below";
    EXPECT_GT(box(0, 128, 0, 400, 100, 434, 260), 0.99) << "turned: clear margin";
    // Filled half way: the red half shows, the blue one not.
    EXPECT_GT(box(255, 0, 0, 748, 148, 772, 212), 0.99) << "half: red";
    EXPECT_GT(box(0, 128, 0, 782, 100, 860, 260), 0.99) << "half: nothing past the fill";
    // A sprite that does not load: its colour, and one line naming it.
    EXPECT_GT(box(255, 128, 0, 102, 402, 198, 498), 0.99) << "missing: its colour";
    EXPECT_NE(r.err.find("sprite 'sprites/nope.png' does not load"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("sprite 'sprites/split.png'"), std::string::npos) << r.err;
    EXPECT_GT(box(255, 0, 255, 402, 402, 498, 498), 0.99) << "a sprite too large to pack";
    // Half-clear red over the green, blended as ImGui blends: (127, 64, 0).
    EXPECT_GT(box(127, 64, 0, 1002, 102, 1158, 258, 3), 0.99) << "a half-clear plain panel";
    for (int i = 0; i < kMany; ++i) {
        Rgba c = manyColour(i);
        int x = 600 + 40 * (i % 15), y = 400 + 40 * (i / 15);
        EXPECT_GT(box(c.r, c.g, c.b, x + 2, y + 2, x + 28, y + 28, 3), 0.99) << "sprite " << i;
        EXPECT_GT(box(0, 128, 0, x + 31, y, x + 39, y + 30, 3), 0.99) << "beside sprite " << i;
    }
}

}  // namespace
