// UI components: rects on a 1280x720 reference canvas, images, texts, buttons, sliders and input
// fields. The frontend draws them; headless runs and the script runner press them the same way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

// Where a UI object sits: top-left corner relative to the parent's rect, and size, in reference
// pixels (the canvas is 1280x720 and scales with the window).
class RectTransform : public Component {
  public:
    static constexpr const char* kTypeName = "RectTransform";
    Vec3 position;          // x, y of the top-left corner
    Vec3 size{100, 40, 0};  // width, height
    static void describe(Describe<RectTransform>& d) {
        d.field("position", &RectTransform::position)
            .field("size", &RectTransform::size)
            .range(0, 1e5);
    }
    // Top-left and size on the canvas, through the parents' rects.
    void canvasRect(float& x, float& y, float& w, float& h) const;
};

class Image : public Component {
  public:
    static constexpr const char* kTypeName = "Image";
    std::string sprite;  // content path, e.g. "sprites/ui/horn_off.png"; "" = plain colour
    Color color;
    float fillAmount = 1;             // 0..1, for gauges
    std::string fillMethod = "none";  // none | horizontal | vertical | radial
    static void describe(Describe<Image>& d) {
        d.field("sprite", &Image::sprite).field("color", &Image::color);
        d.field("fillAmount", &Image::fillAmount)
            .range(0, 1)
            .field("fillMethod", &Image::fillMethod);
    }
    void setSprite(const std::string& path) { sprite = path; }
};

class Text : public Component {
  public:
    static constexpr const char* kTypeName = "Text";
    std::string text;
    float fontSize = 24;
    Color color{1, 1, 1, 1};
    std::string alignment = "center";  // left | center | right
    static void describe(Describe<Text>& d) {
        d.field("text", &Text::text).field("fontSize", &Text::fontSize).above(0, 1000);
        d.field("color", &Text::color).field("alignment", &Text::alignment);
    }
};

// Implemented by a component that wants the pointer events of the control on its own object
// (a gauge that burns fuel while its pedal is held). Called after the control's own handling.
class PointerEvents {
  public:
    virtual ~PointerEvents() = default;
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
};

// A control that reacts to the pointer only while visible and interactable.
class Selectable : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Selectable";
    bool interactable = true;
    // Reached by the keyboard's and the pad's focus (platform/ui/ui_focus.h). Driving controls
    // that have keys and pad buttons of their own leave it off, so those keys drive.
    bool focusable = true;
    static void describe(Describe<Selectable>& d) {
        d.field("interactable", &Selectable::interactable);
        d.field("focusable", &Selectable::focusable);
    }
    bool canReact() const { return interactable && isActiveAndEnabled(); }

    // Pointer events, as the frontend or the script runner delivers them.
    // Every PointerEvents component on the same object hears them too.
    virtual void pointerDown();
    virtual void pointerUp();
    bool pressed() const { return pressed_; }

  private:
    bool pressed_ = false;
};

class Button : public Selectable {
  public:
    static constexpr const char* kTypeName = "Button";
    std::vector<HandlerBinding> onClick;  // from the scene: "/Path:handler"
    // Escape and the pad's B press it: the panel's back, close or no.
    bool cancel = false;
    static void describe(Describe<Button>& d) {
        d.base<Selectable>();
        d.field("onClick", &Button::onClick);
        d.field("cancel", &Button::cancel);
    }
    // Listeners a component attaches when its scene starts.
    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    // A tap: runs the scene bindings, then the listeners. Does nothing (false) when the button
    // cannot react.
    bool click();

  private:
    std::vector<std::function<void()>> listeners_;
};

class Slider : public Selectable {
  public:
    static constexpr const char* kTypeName = "Slider";
    float value = 1;
    float minValue = 0;
    float maxValue = 1;
    // The knob's radius as a share of the track's height. At either end the knob sticks out of
    // the track by this much, and the pointer reaches it there too.
    static constexpr float kKnobShare = 0.45f;
    std::vector<HandlerBinding> onValueChanged;
    static void describe(Describe<Slider>& d) {
        d.base<Selectable>();
        d.field("value", &Slider::value).field("minValue", &Slider::minValue);
        d.field("maxValue", &Slider::maxValue).field("onValueChanged", &Slider::onValueChanged);
    }
    void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
    // Clamps to the range; on a change, runs the bindings and listeners. False when it cannot
    // react.
    bool slide(float v);

  private:
    std::vector<std::function<void(float)>> listeners_;
};

class InputField : public Selectable {
  public:
    static constexpr const char* kTypeName = "InputField";
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0 = no limit
    std::vector<HandlerBinding> onEndEdit;
    static void describe(Describe<InputField>& d) {
        d.base<Selectable>();
        d.field("text", &InputField::text).field("placeholder", &InputField::placeholder);
        d.field("characterLimit", &InputField::characterLimit);
        d.field("onEndEdit", &InputField::onEndEdit);
    }
    void addListener(std::function<void(const std::string&)> fn) {
        listeners_.push_back(std::move(fn));
    }
    // Replaces the text (cut to the limit, whole UTF-8 characters), then ends the edit.
    bool type(const std::string& t);

  private:
    std::vector<std::function<void(const std::string&)>> listeners_;
};

void registerUiComponents();

}  // namespace wf
