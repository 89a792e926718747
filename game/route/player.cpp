// Player: the route-event sequence, the stops' boarding and drop-off, the finish and a fail.
#include "game/route/player.h"

#include <string>

#include "game/level/game_play.h"
#include "game/level/saved_keys.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/route/finish_pay.h"
#include "game/route/route_steps.h"
#include "platform/core/engine.h"
#include "platform/path/path_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

// Turns trigger contacts into level events: onTriggerEnter starts routeEvent, which acts on the
// tag of the object met. Stop tags hold the bus, switch to the stop camera and start a boarding or
// drop-off sequence, which works the doors, sends passengers and finally returns camera and
// controls. The finish and fail tags lead through the loading panel to their own panels, and the
// finish also saves completion and pay. The level comes from MainMenu::levelNo, the bus from
// VehicleSelection::_index and the scene tables from game.
Ref<Player> Player::Instance;

void Player::describe(Describe<Player>& d) {
    d.field("music", &Player::music).field("game", &Player::game);
    d.field("levelScore", &Player::levelScore).field("CPS", &Player::CPS);
    d.field("checkP", &Player::checkP).field("totalScore", &Player::totalScore);
    d.field("Comp_Level_Coins", &Player::Comp_Level_Coins).field("Coins", &Player::Coins);
    d.field("Passengers", &Player::Passengers).field("lvl_score", &Player::lvl_score);
    d.field("cpScori", &Player::cpScori).field("AudioListener", &Player::AudioListener);
}

// Level 0 to 4's main stops. pickPersons[10] leads and [11] closes every one of them.
const Player::BoardingPlan Player::kBoarding[5] = {
    {"pickPeople_L1", 0, 0, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 16}, -1, {1, -1}},
    {"pickPeople_L2", 1, 13, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 16}, -1, {5, -1}},
    {"pickPeople_L3", 1, 23, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 16}, -1, {8, -1}},
    {"pickPeople_L4", 1, 33, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 16}, 13, {14, -1}},
    {"pickPeople_L5", 1, 43, {0.5, 0.5, 0.5, 0.5, 1, 0.5, 1.5, 0.5, 0.5, 16}, -1, {1, 11}},
};

void Player::start() {
    // The Player started last is the one Instance refers to.
    Instance.reset(this);
}

void Player::onTriggerEnter(Collider& other) {
    // The event runs as a sequence because some tags need waits. It is given a Ref to the object,
    // not the collider reference, which belongs to this call.
    startSequence("routeEvent", routeEvent(Ref<SceneObject>(&other.object())));
}

SceneObject& Player::bus() {
    // Looked up afresh on each call, so _index must be a valid entry of players whenever a stop or
    // the finish is handled.
    return game->players[VehicleSelection::_index];
}

void Player::setOwnDrag(float drag) {
    // This is the body on the object carrying this Player; giveControlBack reaches its body
    // through bus() instead.
    auto* body = object().get<Rigidbody>();
    if (!body)
        throw MissingContent("Player", "object", -1, object().path() + " has no Rigidbody", false);
    body->drag = drag;
}

void Player::placeBus(int placement) {
    // Entries 0 and 2 to 5 serve the "Pick" stops of levels 0 to 4; entry 1 serves level 0's
    // "Pick2" stop.
    SceneObject& place = game->pickPositions[placement];
    SceneObject& b = bus();
    b.setPosition(place.position());
    b.setRotation(place.rotation());
}

void Player::stopActiveEngine() {
    Vehicle* v = Vehicle::active(engine());
    if (!v)
        throw MissingContent("Player", "active vehicle", -1, "no vehicle is being driven", false);
    v->stopEngine();
}

Sequence Player::routeEvent(Ref<SceneObject> entered) {
    // The object's one tag, read once: the tests below run after earlier matches' waits.
    const std::string tag = entered->tag();
    // A copy, so the tests after a wait still use the level in which the contact happened.
    const int level = MainMenu::levelNo;
    gamePlay& g = *game;

    if (tag == "complete") {
        g.gameplayAudios[19].stop();
        g.gameplayAudios[20].stop();
        for (int i = 0; i < 5; ++i) g.CompleteParking[i].setActive(false);
        entered->setActive(false);
        g.uiButtons->setActive(false);
        g.gameplayAudios[gamePlay::kRouteSound].stop();
        g.panels[gamePlay::kFinishPanel].setActive(true);
        // Completion is written before the 7 s wait and the pay after it, so the mark does not
        // depend on the wait finishing.
        route::markLevelDone(engine().prefs(), level);
        g.gameplayAudios[gamePlay::kFinishMusic].play();
        // The order of the bus's children matters: 0 to 2 are shown at the finish, and child 4 is
        // the marker used at stops.
        for (int i = 0; i < 3; ++i) {
            SceneObject* c = bus().child(i);
            if (!c)
                throw MissingContent("gamePlay", "players", VehicleSelection::_index,
                                     "the bus has no child " + std::to_string(i));
            c->setActive(true);
        }
        setOwnDrag(10);
        co_await wait(7);
        music->audioSource->pause();
        g.gameplayAudios[gamePlay::kLevelMusic].pause();
        // Must come before the two texts, which read the saved values back. A Total_Cash of 1200
        // shows as 1700, with 500 for the level.
        route::payLevel(engine().prefs());
        Comp_Level_Coins->text = std::to_string(engine().prefs().getInt(keys::Total_Cash));
        Coins->text = std::to_string(engine().prefs().getInt(keys::LevelCash));
        g.gameplayAudios[gamePlay::kLevelMusic].stop();
        g.panels[gamePlay::kFinishPanel].setActive(false);
        g.panels[gamePlay::kLoadingPanel].setActive(true);
        stopActiveEngine();
        // Waits another 5 s behind the loading panel, so the complete panel appears 12 s after the
        // contact.
        startSequence("completePanel", completePanel());
    }
    if (tag == "fail") {
        g.panels[gamePlay::kLoadingPanel].setActive(true);
        stopActiveEngine();
        startSequence("failPanel", failPanel());
    }
    if (tag == "cps") {
        g.gameplayAudios[gamePlay::kCheckpointSound].play();
        auto* box = entered->get<BoxCollider>();
        if (!box)
            throw MissingContent("Player", "checkpoint", -1,
                                 entered->path() + " has no BoxCollider", false);
        // Switched off before the waits below, so that driving back through during them does not
        // count again.
        box->setEnabled(false);  // met once
        SceneObject* before = entered->child(0);
        SceneObject* after = entered->child(1);
        if (!before || !after)
            throw MissingContent("Player", "checkpoint", -1,
                                 entered->path() + " needs two children (before, after)", false);
        before->setActive(false);
        after->setActive(true);
        co_await wait(2);
        entered->setActive(false);
        engine().prefs().setInt(keys::Checkpoint, cpScori);
        cpScori += 100;
        CPS->text = std::to_string(cpScori);
        co_await wait(1);
        g.gameplayAudios[gamePlay::kCheckpointSound].stop();
    }
    if (tag == "Pick") {
        // Indexed by level: level 2 uses pickPositions[3]. Position 1 is skipped because it
        // belongs to "Pick2".
        static const int placements[5] = {0, 2, 3, 4, 5};
        if (level >= 0 && level <= 4) {
            placeBus(placements[level]);
            g.gameplayAudios[gamePlay::kRouteSound].stop();
            holdVehicle(*entered);
            enterStopView(true);
            switch (level) {
                case 0:
                    startSequence("pickPeople_L1", pickPeople_L1());
                    break;
                case 1:
                    startSequence("pickPeople_L2", pickPeople_L2());
                    break;
                case 2:
                    startSequence("pickPeople_L3", pickPeople_L3());
                    break;
                case 3:
                    startSequence("pickPeople_L4", pickPeople_L4());
                    break;
                case 4:
                    startSequence("pickPeople_L5", pickPeople_L5());
                    break;
            }
        }
    }
    if (tag == "Pick2" && level == 0) {
        placeBus(1);
        // Arrow 1 was shown at the end of level 0's first boarding; arrow 2 now leads on to the
        // drop, where reachedDrop hides it.
        g.D_arrows[1].setActive(false);
        g.D_arrows[2].setActive(true);
        holdVehicle(*entered);
        enterStopView(true);
        startSequence("pickPstop", pickPstop());
    }
    if (tag == "Drop") reachedDrop(*entered);
    if (tag == "pat" && level == 0) {
        // Six parrots are required; a missing PathMover throws after the earlier ones have already
        // been set moving.
        for (int i = 0; i < 6; ++i) {
            SceneObject& bird = g.parrots[i];
            auto* mover = bird.get<PathMover>();
            if (!mover)
                throw MissingContent("gamePlay", "parrots", i, bird.path() + " has no PathMover");
            mover->setEnabled(true);
        }
    }
    // Level 0 has two gates, 0 here and 1 under "gate2"; level 2 uses gate 3 and moves its arrow
    // from 7 to 8. Other levels ignore both tags.
    if (tag == "gate") {
        if (level == 0) {
            route::animatorOf(g.T_gates[0], "gamePlay", "T_gates", 0).setBool("gate", true);
        } else if (level == 2) {
            g.D_arrows[7].setActive(false);
            g.D_arrows[8].setActive(true);
            route::animatorOf(g.T_gates[3], "gamePlay", "T_gates", 3).setBool("gate", true);
        }
    }
    if (tag == "gate2" && level == 0)
        route::animatorOf(g.T_gates[1], "gamePlay", "T_gates", 1).setBool("gate", true);
}

void Player::reachedDrop(SceneObject& e) {
    gamePlay& g = *game;
    // Run before dropP sends its first passenger, so the group seen sitting is replaced by the
    // group that leaves.
    auto swapGroups = [&] {
        g.sitParent->setActive(false);
        g.dropParent->setActive(true);
    };
    auto arrows = [&](int hide, int show) {
        g.D_arrows[hide].setActive(false);
        g.D_arrows[show].setActive(true);
    };
    // The arrow hidden in each case is one shown earlier in that level, by boarding or, on level
    // 0, by "Pick2". Level 3's boarding shows 14, for example, and the drop changes it to 15. A
    // level outside 0 to 4 does nothing.
    switch (MainMenu::levelNo) {
        case 0:
            g.Comple_P[0].setActive(true);
            arrows(2, 3);
            swapGroups();
            enterStopView(true);
            startSequence("dropP", dropP());
            // Coming after startSequence does no harm here, because dropP waits 2 s before it
            // touches the doors.
            holdVehicle(e);
            break;
        case 1:
        case 2:
            g.Comple_P[MainMenu::levelNo].setActive(true);
            arrows(MainMenu::levelNo == 1 ? 5 : 8, MainMenu::levelNo == 1 ? 6 : 9);
            holdVehicle(e);
            swapGroups();
            enterStopView(false);
            startSequence("dropP", dropP());
            break;
        case 3:
        case 4:
            arrows(MainMenu::levelNo == 3 ? 14 : 11, MainMenu::levelNo == 3 ? 15 : 12);
            holdVehicle(e);
            g.Comple_P[MainMenu::levelNo].setActive(true);
            swapGroups();
            enterStopView(false);
            startSequence("dropP", dropP());
            break;
        default:
            break;
    }
}

Sequence Player::completePanel() {
    co_await wait(5);
    game->panels[gamePlay::kLoadingPanel].setActive(false);
    game->panels[gamePlay::kCompletePanel].setActive(true);
}

Sequence Player::failPanel() {
    co_await wait(5);
    game->panels[gamePlay::kFailPanel].setActive(true);
}

// --- step groups ---

void Player::holdVehicle(SceneObject& e) {
    // giveControlBack later shows the buttons again, but the stop's own object stays off, so the
    // stop is not served twice.
    game->uiButtons->setActive(false);
    e.setActive(false);
    setOwnDrag(10);
}

void Player::enterStopView(bool showStopMarker) {
    gamePlay& g = *game;
    // drivingView is the counterpart: it swaps the two cameras back and hides the marker. A
    // sequence started after this call has to reach it, or the view stays at the stop.
    g.rccCamera->setActive(false);
    SceneObject& cam = g.LevelCams[gamePlay::kStopCamera];
    cam.setActive(true);
    if (showStopMarker) {
        SceneObject* marker = bus().child(4);
        if (!marker)
            throw MissingContent("gamePlay", "players", VehicleSelection::_index,
                                 "the bus has no child 4");
        marker->setActive(true);
    }
    route::animatorOf(cam, "gamePlay", "LevelCams", gamePlay::kStopCamera)
        .setBool("playercam", true);
}

void Player::openDoors() {
    // Each bus has two animators whose flags are kept opposite: open is DoorOpen true with
    // DoorClose false, and closeDoors sets the reverse. Both methods read _index anew, so it must
    // not change while the doors are open.
    const int v = VehicleSelection::_index;
    route::animatorOf(game->openDoors[v], "gamePlay", "openDoors", v).setBool("DoorOpen", true);
    route::animatorOf(game->closeDoors[v], "gamePlay", "closeDoors", v).setBool("DoorClose", false);
    game->gameplayAudios[gamePlay::kDoorSound].play();
}

void Player::closeDoors() {
    const int v = VehicleSelection::_index;
    game->gameplayAudios[gamePlay::kDoorSound].play();
    route::animatorOf(game->openDoors[v], "gamePlay", "openDoors", v).setBool("DoorOpen", false);
    route::animatorOf(game->closeDoors[v], "gamePlay", "closeDoors", v).setBool("DoorClose", true);
}

void Player::drivingView() {
    gamePlay& g = *game;
    g.rccCamera->setActive(true);
    g.LevelCams[gamePlay::kStopCamera].setActive(false);
    // Hidden whether or not enterStopView showed it; the drops on levels 1 to 4 leave it off. A
    // bus without child 4 therefore still fails here.
    SceneObject* marker = bus().child(4);
    if (!marker)
        throw MissingContent("gamePlay", "players", VehicleSelection::_index,
                             "the bus has no child 4");
    marker->setActive(false);
}

void Player::giveControlBack() {
    gamePlay& g = *game;
    g.uiButtons->setActive(true);
    g.raceBtnSprite->setActive(false);
    g.screenfade->setActive(false);
    SceneObject& b = bus();
    auto* body = b.get<Rigidbody>();
    if (!body)
        throw MissingContent("gamePlay", "players", VehicleSelection::_index,
                             b.path() + " has no Rigidbody");
    // Ends the drag of 10 that holds the bus at a stop, leaving it almost free to roll.
    body->drag = 0.01f;
}

// --- boarding ---

Sequence Player::pickPeople_L1() {
    return boarding(kBoarding[0]);
}
Sequence Player::pickPeople_L2() {
    return boarding(kBoarding[1]);
}
Sequence Player::pickPeople_L3() {
    return boarding(kBoarding[2]);
}
Sequence Player::pickPeople_L4() {
    return boarding(kBoarding[3]);
}
Sequence Player::pickPeople_L5() {
    return boarding(kBoarding[4]);
}

// The plan is held by reference across the waits, so it must outlive the sequence; the entries of
// the static kBoarding do. On level 0 the doors close 29.5 s after the start and control returns
// at 33 s.
Sequence Player::boarding(const BoardingPlan& plan) {
    gamePlay& g = *game;
    co_await wait(4);
    openDoors();
    co_await wait(2);
    route::sendPassenger(g.pickPersons[10], "pick2", "gamePlay", "pickPersons", 10);
    co_await wait(plan.firstWait);
    for (int k = 0; k < 10; ++k) {
        // Ten passengers in a row per level: 0 to 9 on level 0, 13 to 22 on level 1, up to 43 to
        // 52 on level 4. Entries 10 and 11 are shared by the levels, and 12 is kept for pickPstop.
        const int i = plan.firstPassenger + k;
        route::sendPassenger(g.pickPersons[i], "pick", "gamePlay", "pickPersons", i);
        // The tenth wait is 16 s in each plan, which holds back the closing passenger 11.
        co_await wait(plan.waits[k]);
    }
    route::sendPassenger(g.pickPersons[11], "pick", "gamePlay", "pickPersons", 11);
    co_await wait(3);
    closeDoors();
    co_await wait(3);
    drivingView();
    co_await wait(0.5);
    giveControlBack();
    co_await wait(1);
    // -1 means no arrow. Level 3 hides 13 and shows 14; level 4 hides none and shows 1 and 11.
    if (plan.hideArrow >= 0) g.D_arrows[plan.hideArrow].setActive(false);
    for (int a : plan.showArrows)
        if (a >= 0) g.D_arrows[a].setActive(true);
}

// One passenger boards here, with 10 s before the doors close. No arrows change, because
// routeEvent already moved them on arrival.
Sequence Player::pickPstop() {
    co_await wait(4);
    openDoors();
    co_await wait(2);
    route::sendPassenger(game->pickPersons[12], "pick2", "gamePlay", "pickPersons", 12);
    co_await wait(8);
    co_await wait(2);
    closeDoors();
    co_await wait(3);
    drivingView();
    co_await wait(0.5);
    giveControlBack();
}

// --- drop-off ---

Sequence Player::dropP() {
    co_await wait(2);
    openDoors();
    co_await wait(0.5);
    for (int i = 0; i < route::kLeaving; ++i) {
        route::sendPassenger(game->dropPassengers[i], "drop", "gamePlay", "dropPassengers", i);
        // The gaps come from kLeavingWaits; after the last passenger a fixed 8 s passes before the
        // doors close.
        co_await wait(i + 1 < route::kLeaving ? route::kLeavingWaits[i] : 8.0);
    }
    closeDoors();
    co_await wait(2);
    // Same closing order as boarding: doors, then the view, then control half a second later, so
    // the player drives only once the driving camera is back.
    drivingView();
    co_await wait(0.5);
    giveControlBack();
}

}  // namespace wf
