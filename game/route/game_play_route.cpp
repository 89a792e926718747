// gamePlay's route tables: the fields and handlers that the route and passenger components use.
#include "game/level/game_play.h"
#include "game/menu/vehicle_selection.h"
#include "game/route/route_steps.h"
#include "platform/anim/animator.h"
#include "platform/path/path_mover.h"

namespace wf {

// Names gamePlay's route fields for the scene description and supplies a drop-off sequence that
// opens the chosen bus's doors and sends the leaving passengers one by one. Unlike Player's dropP,
// this one neither closes the doors nor hands control back.
void gamePlay::describeRoute(Describe<gamePlay>& d) {
    d.field("pickPositions", &gamePlay::pickPositions).field("pickPersons", &gamePlay::pickPersons);
    d.field("dropPassengers", &gamePlay::dropPassengers);
    d.field("openDoors", &gamePlay::openDoors).field("closeDoors", &gamePlay::closeDoors);
    d.field("CompleteParking", &gamePlay::CompleteParking).field("Comple_P", &gamePlay::Comple_P);
    d.field("D_arrows", &gamePlay::D_arrows).field("T_gates", &gamePlay::T_gates);
    d.field("goats", &gamePlay::goats).field("parrots", &gamePlay::parrots);
    d.field("sitParent", &gamePlay::sitParent).field("dropParent", &gamePlay::dropParent);
    d.field("raceBtnSprite", &gamePlay::raceBtnSprite);
}

Sequence gamePlay::dropP() {
    // Copied once, so both door lookups after the wait use the same bus.
    const int v = VehicleSelection::_index;
    co_await wait(2);
    route::animatorOf(openDoors[v], "gamePlay", "openDoors", v).setBool("DoorOpen", true);
    route::animatorOf(closeDoors[v], "gamePlay", "closeDoors", v).setBool("DoorClose", false);
    co_await wait(0.5);
    for (int i = 0; i < route::kLeaving; ++i) {
        route::sendPassenger(dropPassengers[i], "drop", "gamePlay", "dropPassengers", i);
        // kLeavingWaits covers only the gaps between passengers; the last one is followed by 10 s
        // instead of a table read.
        co_await wait(i + 1 < route::kLeaving ? route::kLeavingWaits[i] : 10.0);
    }
}

}  // namespace wf
