// gamePlay's indicator buttons: left, right and hazard, each switching the other two off.
#include "game/level/game_play.h"

namespace wf {

// Child 0 of the bus's indicator object holds the left lamps, child 1 the right ones.
SceneObject& gamePlay::lamp(int side) {
    SceneObject& lamps = bus(dblIndicators);
    SceneObject* c = lamps.child(side);
    // The exception ends in toggle's catch-all, which skips the rest of that press and logs the
    // button's name.
    if (!c)
        throw MissingContent("gamePlay", "dblIndicators", -1,
                             lamps.path() + " has no child " + std::to_string(side) +
                                 (side == 0 ? " (left lamps)" : " (right lamps)"),
                             false);
    return *c;
}

void gamePlay::dblIndBtn() {
    toggle("dblIndBtn", dblI, [&](bool on) {
        lamp(0).setActive(on);
        lamp(1).setActive(on);
        icon(kHazardIcon, dblS, on ? 1 : 0, "dblS");
        // Switching off needs no more: left and right were reset when the hazards came on, and a
        // later left or right press clears dblI itself.
        if (!on) return;
        icon(kLeftIcon, lindS, 0, "lindS");
        icon(kRightIcon, RindS, 0, "RindS");
        // Clearing the counters makes the next left or right press count as a first one. With left
        // on, lindI is 1; hazard sets it to 0, so pressing left again switches left on instead of
        // off.
        RindI = 0;
        lindI = 0;
    });
}

void gamePlay::lindBtn() {
    toggle("lindBtn", lindI, [&](bool on) {
        lamp(0).setActive(on);
        if (!on) {
            icon(kLeftIcon, lindS, 0, "lindS");
            return;
        }
        lamp(1).setActive(false);
        icon(kLeftIcon, lindS, 1, "lindS");
        RindI = 0;
        icon(kRightIcon, RindS, 0, "RindS");
        icon(kHazardIcon, dblS, 0, "dblS");
        dblI = 0;
    });
}

void gamePlay::RindBtn() {
    toggle("RindBtn", RindI, [&](bool on) {
        if (!on) {
            lamp(1).setActive(false);
            icon(kRightIcon, RindS, 0, "RindS");
            return;
        }
        lamp(1).setActive(true);
        // After hazard both lamps are lit, after left only lamp 0 is; putting out lamp 0 covers
        // both cases.
        lamp(0).setActive(false);
        lindI = 0;
        icon(kLeftIcon, lindS, 0, "lindS");
        icon(kRightIcon, RindS, 1, "RindS");
        icon(kHazardIcon, dblS, 0, "dblS");
        dblI = 0;
    });
}

}  // namespace wf
