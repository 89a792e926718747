// UiLayer: draws every visible UI object of the scene with Dear ImGui at its rect (scaled from
// the 1280x720 reference canvas to the window), and turns mouse and keyboard events into the
// controls' pointer events, clicks, slides and typing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/gl_renderer.h"
#include "frontend/screen_cover.h"
#include "frontend/ui_atlas.h"
#include "frontend/ui_batches.h"
#include "frontend/ui_flat_fill.h"
#include "platform/ui/hit_test.h"

struct ImDrawList;
struct ImVec2;

namespace wf {

class Engine;
class SceneObject;
class Selectable;
class InputField;
class RectTransform;
class Image;
class Button;
class Slider;
class Text;
class AudioSource;

class UiLayer {
  public:
    explicit UiLayer(std::filesystem::path contentDir);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    // Adds the draw commands of the scene's UI to this ImGui frame (needs a current frame).
    void draw(Engine& engine, int width, int height);
    // Window rows at the bottom that opaque plain panels across the whole width cover (the
    // dashboard's strip), as the next draw() will show them: nothing behind them is seen.
    int coveredBottom(Engine& engine, int width, int height);
    // Rectangles that opaque plain panels and camera pictures fill, as the next draw() will
    // show them.
    void coveredRects(Engine& engine, int width, int height, std::vector<CoveredRect>& out);

    // What cameras drew for panels this frame; such a panel shows that picture, not its image.
    void setPanelViews(const std::vector<PanelView>& views) { panelViews_ = views; }

    // Pointer and keys in window pixels; the window has the size given to the last draw().
    void pointerDown(Engine& engine, float x, float y);
    void pointerMove(Engine& engine, float x, float y);
    void pointerUp(Engine& engine, float x, float y);
    void textInput(const char* utf8);
    void backspace();
    void commitEdit();                   // Enter, or focus elsewhere: the field's text is typed in
    void beginEdit(SceneObject& field);  // the keyboard's focus opened it for typing
    bool editing() const;                // keys go to an input field rather than the game

    // Deletes the sprites' GL textures and the UI's program; call while the context is current.
    void releaseTextures();

    // Saved key: 0 hides the captions of voices, anything else (or none) shows them.
    static constexpr const char* kSubtitlesKey = "Subtitles";

    static constexpr float kCanvasWidth = kUiCanvasWidth;
    static constexpr float kCanvasHeight = kUiCanvasHeight;

  private:
    // A UI object and its parts, listed once while the tree keeps its shape.
    struct Drawable {
        SceneObject* object = nullptr;
        RectTransform* rect = nullptr;
        int parent = -1;  // the nearest listed ancestor, whose place offsets this one's
        Selectable* control = nullptr;
        Image* image = nullptr;
        Button* button = nullptr;
        Slider* slider = nullptr;
        InputField* field = nullptr;
        Text* text = nullptr;
        float x = 0, y = 0;  // on the canvas, this frame
    };
    struct Rect {
        float x, y, w, h;  // window pixels
    };
    // Lists the scene's UI objects and voices again when the tree has changed shape.
    void refreshDrawables(Engine& engine);
    // draw() fills the object's whole rect with an opaque plain colour.
    bool fillsOpaque(const Drawable& d) const;
    // The pixels draw() fills opaque for the object at the scale of the last draw(): a plain
    // colour, or the picture of a panel view (`view`, as the panel views set now give).
    bool opaqueRect(const Drawable& d, PixelRect& r, const SceneObject*& view) const;
    // A plain rect, less what opaque rects drawn after it hide.
    void fillRect(ImDrawList* dl, const Drawable& d, ImVec2 a, ImVec2 b, unsigned color);
    // Each listed object's place on the canvas this frame, through its listed ancestors.
    void place();
    void drawImage(ImDrawList* dl, const Drawable& d, const Rect& r, unsigned color);
    void drawSprite(ImDrawList* dl, TexturedRect r, const UiAtlas::Sprite& s, unsigned color,
                    float turn, ImVec2 mid);
    // The control a pointer at window pixels (x, y) reaches (the platform's hit test).
    SceneObject* hit(Engine& engine, float x, float y) const;
    Selectable* grabbed() const;
    void slideTo(float x);

    UiAtlas atlas_;
    UiFlatFill flat_;
    UiBatches batches_;
    std::vector<Drawable> drawables_;
    std::vector<AudioSource*> voices_;  // every audio source, for the captions
    const Engine* builtFor_ = nullptr;
    std::uint64_t builtStamp_ = 0;
    std::vector<std::string_view> shownTexts_;
    float sx_ = 1, sy_ = 1;
    std::weak_ptr<SceneObject> grabbedObj_;
    Selectable* grabbedCtl_ = nullptr;
    std::weak_ptr<SceneObject> editObj_;
    InputField* editField_ = nullptr;
    std::string editText_;
    std::vector<PanelView> panelViews_;
    std::vector<std::pair<int, PixelRect>> occluders_;  // drawable index, its opaque pixels
    std::vector<PixelRect> hidden_;
};

}  // namespace wf
