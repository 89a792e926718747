// Cursors: picks the pointer's picture every frame, in every scene (it lives on from the scene
// that first holds it): a grab while something is dragged (a model turned by hand, a slider, the
// on-screen steering wheel), a click while the button is held, a hand over anything that reacts
// (a control that would take a tap, or a model that can be taken hold of), else the arrow.
// The window shows the picture as a colour cursor; headless it is the pointer's state.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/ui/pointer.h"

namespace wf {

class Cursors : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Cursors";
    static Ref<Cursors> instance;  // the one that picks; a later copy stays idle

    std::string hand = "sprites/cursors/hand.png";
    std::string grab = "sprites/cursors/grab.png";
    std::string click = "sprites/cursors/click.png";
    Vec3 handHotspot{9, 2, 0};  // the pixel of each picture the pointer's tip is at
    Vec3 grabHotspot{16, 14, 0};
    Vec3 clickHotspot{9, 6, 0};

    // The picture for the pointer as it is now.
    static CursorShape shapeFor(const Engine& e, const Pointer& p);

    static void describe(Describe<Cursors>& d) {
        d.field("hand", &Cursors::hand)
            .field("grab", &Cursors::grab)
            .field("click", &Cursors::click);
        d.field("handHotspot", &Cursors::handHotspot).field("grabHotspot", &Cursors::grabHotspot);
        d.field("clickHotspot", &Cursors::clickHotspot);
    }

    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;
};

}  // namespace wf
