// UiFlatFill: the UI's plain-colour shapes (panels, bars, buttons without a picture) drawn by a
// shader that reads no texture. ImGui's own shader samples its white texel for every pixel of a
// flat shape, and on a software rasteriser that fetch is most of what a panel costs.
#pragma once

struct ImDrawList;
struct ImDrawCmd;

namespace wf {

class UiFlatFill {
  public:
    // What the list draws from here on: ImGui's textured shapes (text, pictures and outlines:
    // ImGui draws thick lines from its font texture), plain colours, or opaque plain colours
    // without blending (on software GL blending costs about a third of a plain pixel). Switching
    // back to ImGui's state also leaves what draws after the list untouched.
    enum class Mode { Imgui, Flat, Opaque };
    void add(ImDrawList* dl, Mode mode);

    // Deletes the program; call while the context is current.
    void release();

  private:
    static void beginFlat(const ImDrawList* dl, const ImDrawCmd* cmd);
    static void beginOpaque(const ImDrawList* dl, const ImDrawCmd* cmd);
    void begin(bool blend);
    // Builds the program on first use, from ImGui's own (bound now): same attribute slots.
    bool ready(unsigned imguiProgram);

    unsigned program_ = 0;
    int projection_ = -1;  // ProjMtx in our program
    int imguiProjection_ = -1;
    unsigned imguiProgram_ = 0;
    bool failed_ = false;  // the program did not build: ImGui's draws every shape, as before
};

}  // namespace wf
