// HideShowButtons: the Tab key hides and shows a group of buttons. With the group shown and
// `areVisible` false (the defaults), the first press hides it, the next shows it again.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class HideShowButtons : public Behaviour {
  public:
    static constexpr const char* kTypeName = "HideShowButtons";

    Ref<SceneObject> buttons;
    bool areVisible = false;

    void update() override;

    static void describe(Describe<HideShowButtons>& d) {
        d.field("buttons", &HideShowButtons::buttons)
            .field("areVisible", &HideShowButtons::areVisible);
    }
};

}  // namespace wf
