// UI components: pointer handling and value changes.
#include "platform/ui/ui.h"

#include <algorithm>

namespace wf {

namespace {
// Carries pointer presses and value changes from a control to whatever listens. Button, Slider and
// InputField share one pattern: refuse if canReact() is false, store the new value if there is
// one, then call copies of the bindings and listeners.
template <class F>
void tellListeners(SceneObject& o, F&& f) {
    // Cached first: a listener may add or remove components.
    std::vector<PointerEvents*> listeners;
    for (auto& c : o.components())
        if (auto* p = dynamic_cast<PointerEvents*>(c.get())) listeners.push_back(p);
    for (PointerEvents* p : listeners) f(*p);
}
}  // namespace

void Selectable::pointerDown() {
    pressed_ = true;
    tellListeners(object(), [](PointerEvents& p) { p.OnPointerDown(); });
}

void Selectable::pointerUp() {
    pressed_ = false;
    tellListeners(object(), [](PointerEvents& p) { p.OnPointerUp(); });
}

void RectTransform::canvasRect(float& x, float& y, float& w, float& h) const {
    x = position.x;
    y = position.y;
    w = size.x;
    h = size.y;
    // Offsets simply add up: a child at x 10 in a panel at x 100 gives 110. Parents without a
    // RectTransform add nothing.
    for (SceneObject* p = object().parent(); p; p = p->parent()) {
        if (auto* r = p->get<RectTransform>()) {
            x += r->position.x;
            y += r->position.y;
        }
    }
}

bool Button::click() {
    if (!canReact()) return false;
    // Copies: a handler may change the bindings or destroy this button.
    auto bindings = onClick;
    auto listeners = listeners_;
    for (auto& b : bindings) callBinding(b, "Button");
    for (auto& fn : listeners) fn();
    return true;
}

bool Slider::slide(float v) {
    if (!canReact()) return false;
    // std::clamp needs its low bound first, so the two are sorted in case minValue is above
    // maxValue.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    // An unchanged value still counts as accepted, but no handler runs.
    if (v == value) return true;
    value = v;
    auto bindings = onValueChanged;
    auto listeners = listeners_;
    for (auto& b : bindings) callBinding(b, "Slider");
    for (auto& fn : listeners) fn(v);
    return true;
}

bool InputField::type(const std::string& t) {
    if (!canReact()) return false;
    std::string cut = t;
    if (characterLimit > 0) {
        // Count UTF-8 characters, never cutting one in half.
        size_t chars = 0, i = 0;
        while (i < cut.size() && chars < size_t(characterLimit)) {
            unsigned char c = static_cast<unsigned char>(cut[i]);
            // The lead byte gives the character's length. With a limit of 2, a two-byte letter
            // followed by "1x" moves i to 2, then 3, and "x" is cut.
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ++chars;
        }
        // Text that ends inside a character can push i past the end, hence the min.
        cut = cut.substr(0, std::min(i, cut.size()));
    }
    text = cut;
    // Unlike Slider::slide(), this runs the handlers even when the text is the same as before.
    auto bindings = onEndEdit;
    auto listeners = listeners_;
    for (auto& b : bindings) callBinding(b, "InputField");
    for (auto& fn : listeners) fn(text);
    return true;
}

void registerUiComponents() {
    registerComponent<RectTransform>();
    registerComponent<Image>();
    registerComponent<Text>();
    registerComponent<Button>();
    registerComponent<Slider>();
    registerComponent<InputField>();
}

}  // namespace wf
