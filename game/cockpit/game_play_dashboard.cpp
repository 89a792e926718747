// gamePlay's dashboard: the cockpit's toggle buttons (the indicators are in
// game_play_indicators.cpp).
#include <exception>

#include "game/level/game_play.h"
#include "game/menu/controls_change.h"
#include "game/menu/vehicle_selection.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/dashboard_gear.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

// The quoted names are separate from the C++ identifiers: renaming a member does not change its
// string, so both have to be kept in step for whatever looks the name up.
void gamePlay::describeCockpit(Describe<gamePlay>& d) {
    d.field("restartI", &gamePlay::restartI).field("engI", &gamePlay::engI);
    d.field("camI", &gamePlay::camI).field("driveI", &gamePlay::driveI);
    d.field("revI", &gamePlay::revI).field("contI", &gamePlay::contI);
    d.field("hlIndex", &gamePlay::hlIndex).field("muIndex", &gamePlay::muIndex);
    d.field("hornIndex", &gamePlay::hornIndex).field("wiperIndex", &gamePlay::wiperIndex);
    d.field("infoIndex", &gamePlay::infoIndex).field("acI", &gamePlay::acI);
    d.field("smIndex", &gamePlay::smIndex).field("mdIndex", &gamePlay::mdIndex);
    d.field("radioI", &gamePlay::radioI).field("seatI", &gamePlay::seatI);
    d.field("dblI", &gamePlay::dblI).field("lindI", &gamePlay::lindI);
    d.field("RindI", &gamePlay::RindI).field("handI", &gamePlay::handI);
    d.field("raceI", &gamePlay::raceI).field("braI", &gamePlay::braI);
    d.field("ligI", &gamePlay::ligI).field("micI", &gamePlay::micI);

    d.field("restartS", &gamePlay::restartS).field("engS", &gamePlay::engS);
    d.field("camS", &gamePlay::camS).field("driveS", &gamePlay::driveS);
    d.field("revS", &gamePlay::revS).field("hlSprite", &gamePlay::hlSprite);
    d.field("muSprite", &gamePlay::muSprite).field("hornSprite", &gamePlay::hornSprite);
    d.field("wiperimage", &gamePlay::wiperimage).field("infoSprite", &gamePlay::infoSprite);
    d.field("acS", &gamePlay::acS).field("smSprite", &gamePlay::smSprite);
    d.field("mdragS", &gamePlay::mdragS).field("radioS", &gamePlay::radioS);
    d.field("seatS", &gamePlay::seatS).field("dblS", &gamePlay::dblS);
    d.field("lindS", &gamePlay::lindS).field("RindS", &gamePlay::RindS);
    d.field("handS", &gamePlay::handS).field("raceS", &gamePlay::raceS);
    d.field("braS", &gamePlay::braS).field("ligS", &gamePlay::ligS);
    d.field("micS", &gamePlay::micS);

    // hlights, wiper, sideMirrors, playerLights and driverViews hold one entry per bus and are
    // read through bus(). TransperentUi is indexed by the icon constants instead. fuelGuage reads
    // lowFuelMSG and mainPlayer.
    d.field("TransperentUi", &gamePlay::TransperentUi).field("wiperBtn", &gamePlay::wiperBtn);
    d.field("hlights", &gamePlay::hlights).field("wiper", &gamePlay::wiper);
    d.field("sideMirrors", &gamePlay::sideMirrors).field("playerLights", &gamePlay::playerLights);
    d.field("dblIndicators", &gamePlay::dblIndicators);
    d.field("driverViews", &gamePlay::driverViews).field("camView", &gamePlay::camView);
    d.field("lowFuelMSG", &gamePlay::lowFuelMSG).field("mainPlayer", &gamePlay::mainPlayer);

    d.field("state", &gamePlay::state).field("weaI", &gamePlay::weaI);
    d.field("pauseI", &gamePlay::pauseI).field("doorI", &gamePlay::doorI);
    d.field("LeftI", &gamePlay::LeftI).field("rightI", &gamePlay::rightI);
    d.field("uiSprite", &gamePlay::uiSprite).field("weatherS", &gamePlay::weatherS);
    d.field("pauseS", &gamePlay::pauseS).field("doorS", &gamePlay::doorS);
    d.field("leftS", &gamePlay::leftS).field("rightS", &gamePlay::rightS);
    d.field("Left", &gamePlay::Left).field("Right", &gamePlay::Right);
    d.field("Lefton", &gamePlay::Lefton).field("Righton", &gamePlay::Righton);
    d.field("steering", &gamePlay::steering).field("Musicbg", &gamePlay::Musicbg);
    d.field("brakeLights", &gamePlay::brakeLights).field("rccUiBtns", &gamePlay::rccUiBtns);

    // DashboardKeys calls several of these methods directly, so a key and a click on the same
    // button share one counter and alternate with each other.
    d.handler("restartBtnT", &gamePlay::restartBtnT)
        .handler("engBtnT", &gamePlay::engBtnT)
        .handler("camBtn", &gamePlay::camBtn)
        .handler("driveBtn", &gamePlay::driveBtn)
        .handler("revBtn", &gamePlay::revBtn)
        .handler("contBtn", &gamePlay::contBtn)
        .handler("headlights", &gamePlay::headlights)
        .handler("musicbtn", &gamePlay::musicbtn)
        .handler("hornBtn", &gamePlay::hornBtn)
        .handler("wiperOn", &gamePlay::wiperOn)
        .handler("infobtn", &gamePlay::infobtn)
        .handler("acBtn", &gamePlay::acBtn)
        .handler("smirrorBtn", &gamePlay::smirrorBtn)
        .handler("mdragBtn", &gamePlay::mdragBtn)
        .handler("radioBtn", &gamePlay::radioBtn)
        .handler("seatBtn", &gamePlay::seatBtn)
        .handler("dblIndBtn", &gamePlay::dblIndBtn)
        .handler("lindBtn", &gamePlay::lindBtn)
        .handler("RindBtn", &gamePlay::RindBtn)
        .handler("handbrakeBtn", &gamePlay::handbrakeBtn)
        .handler("raceBtn", &gamePlay::raceBtn)
        .handler("brakeBtn", &gamePlay::brakeBtn)
        .handler("PlightBtn", &gamePlay::PlightBtn)
        .handler("MicBtn", &gamePlay::MicBtn);
}

// --- the toggle step ---------------------------------------------------------------------------

void gamePlay::toggle(const char* handler, int& counter,
                      const std::function<void(bool on)>& actions) {
    // The counter moves before the actions run and is not put back if they throw, so the press
    // after a failed one goes to the other state. From 0 a press gives 1 (on); from 1 it gives 2,
    // which wraps to 0 (off).
    ++counter;
    try {
        if (counter > 1) counter = 0;
        // A counter that starts below 0 matches neither case until it has counted up: -2 becomes
        // -1 and the press does nothing.
        if (counter == 1)
            actions(true);
        else if (counter == 0)
            actions(false);
    } catch (const std::exception& e) {
        // A button whose scene content is missing does the part it can; the player sees no
        // error, the log says which button and what was missing.
        Log::warn(std::string("Dashboard button ") + handler +
                  " skipped the rest of its press: " + e.what());
    } catch (...) {
        // No exception from the actions leaves toggle, so one broken button cannot stop
        // DashboardKeys from handling the other keys of that frame. Steps finished before the
        // throw stay done, which is why most handlers change the icon last.
        Log::warn(std::string("Dashboard button ") + handler +
                  " skipped the rest of its press: unknown error");
    }
}

void gamePlay::iconOn(SceneObject& button, const SpritePair& pair, int which,
                      const char* pairName) {
    // The pair may hold fewer sprites than the state needs. Checking first turns a bad index into
    // a logged message with the pair's name instead of a read past its end.
    if (which < 0 || which >= int(pair.size()))
        throw MissingContent(
            "gamePlay", pairName, which,
            "not in the scene (the pair has " + std::to_string(pair.size()) + " sprites)");
    auto* image = button.get<Image>();
    if (!image) throw std::runtime_error(button.path() + " has no Image for its icon");
    image->setSprite(pair[size_t(which)]);
}

void gamePlay::icon(int button, const SpritePair& pair, int which, const char* pairName) {
    // For buttons that sit in TransperentUi; the wiper button has its own reference and goes to
    // iconOn directly.
    iconOn(TransperentUi[button], pair, which, pairName);
}

SceneObject& gamePlay::bus(Table<SceneObject>& perBus) {
    // One index serves each per-bus table, so their entries must be in the same bus order as
    // players; otherwise a button would act on another bus's parts.
    return perBus[VehicleSelection::_index];
}

namespace {
// Throws instead of returning null, so handlers can use the result unchecked and toggle logs which
// bus lacks the component.
Vehicle& vehicleOf(SceneObject& bus) {
    auto* v = bus.get<Vehicle>();
    if (!v) throw std::runtime_error(bus.path() + " has no Vehicle");
    return *v;
}
Animator& animatorOf(SceneObject& o) {
    auto* a = o.get<Animator>();
    if (!a) throw std::runtime_error(o.path() + " has no Animator");
    return *a;
}
}  // namespace

// --- the buttons -------------------------------------------------------------------------------

void gamePlay::restartBtnT() {
    // Only the icon changes here; this handler does not restart the level.
    toggle("restartBtnT", restartI,
           [&](bool on) { icon(kRestartIcon, restartS, on ? 1 : 0, "restartS"); });
}

// The engine button stops the bus's engine on its state-1 press and starts it again on the next.
void gamePlay::engBtnT() {
    toggle("engBtnT", engI, [&](bool on) {
        // The lookup comes first, so a bus without a Vehicle gets neither the sound nor a changed
        // icon, though engI has already advanced.
        Vehicle& v = vehicleOf(bus(players));
        if (on) {
            v.stopEngine();
        } else {
            v.startEngine();
            EngineAudio->play();
        }
        // Sprite 1 therefore marks a stopped engine, not a running one.
        icon(kEngineIcon, engS, on ? 1 : 0, "engS");
    });
}

// The camera button goes round the chase view, the near chase and the driver's seat; its icon is
// lit away from the far chase. The press counter toggles as every button's does.
void gamePlay::camBtn() {
    toggle("camBtn", camI, [&](bool) {
        // The view comes from camView because the press counter has only two states. With kViews
        // at 3, view 2 leads to (2 + 1) % 3 = 0, back to the start.
        int next = (camView + 1) % kViews;
        auto* chase = rccCamera->getInChildren<ChaseCamera>();
        if (!chase)
            throw MissingContent("gamePlay", "rccCamera", -1, "no ChaseCamera on the rig", false);
        // Both settings are written on each press, so leaving the near chase or the seat view
        // switches it off without code of its own.
        chase->nearView = next == kNearChaseView;
        bus(driverViews).setActive(next == kSeatView);
        // Stored only once the rig and the driver view have been changed: if either lookup throws,
        // the next press tries the same view again. A missing icon sprite no longer holds it back.
        camView = next;
        icon(kCameraIcon, camS, next == kChaseView ? 0 : 1, "camS");
    });
}

void gamePlay::driveBtn() {
    // The state is ignored: pressing drive twice selects drive twice. Both icons are set each
    // time, so the lit one follows the last of driveBtn and revBtn to be pressed.
    toggle("driveBtn", driveI, [&](bool) {
        DashboardGear::drive(engine());
        icon(kDriveIcon, driveS, 1, "driveS");
        icon(kReverseIcon, revS, 0, "revS");
    });
}

void gamePlay::revBtn() {
    toggle("revBtn", revI, [&](bool) {
        DashboardGear::reverse(engine());
        icon(kReverseIcon, revS, 1, "revS");
        icon(kDriveIcon, driveS, 0, "driveS");
    });
}

void gamePlay::contBtn() {
    toggle("contBtn", contI, [&](bool on) {
        // The chooser is a shared instance that a scene may lack; the throw then ends up as a
        // warning in toggle. On picks Steering, off picks TButtons, and no icon changes.
        controlsChange* chooser = controlsChange::instance.get();
        if (!chooser)
            throw MissingContent("controlsChange", "instance", -1,
                                 "no control chooser in this scene", false);
        if (on)
            chooser->Steering();
        else
            chooser->TButtons();
    });
}

void gamePlay::headlights() {
    toggle("headlights", hlIndex, [&](bool on) {
        // The lights switch before the icon, so a missing sprite costs only the icon.
        bus(hlights).setActive(on);
        icon(kHeadlightIcon, hlSprite, on ? 1 : 0, "hlSprite");
    });
}

void gamePlay::musicbtn() {
    // State 1 is the silent one: the first press from 0 pauses the music and shows sprite 1, the
    // next plays it again.
    toggle("musicbtn", muIndex, [&](bool on) {
        if (on)
            gameplayAudios[kLevelMusic].pause();
        else
            gameplayAudios[kLevelMusic].play();
        icon(kMusicIcon, muSprite, on ? 1 : 0, "muSprite");
    });
}

void gamePlay::hornBtn() {
    // Each press sounds the horn, whatever the counter says; the icon goes out by itself through
    // horn().
    toggle("hornBtn", hornIndex, [&](bool) {
        gameplayAudios[kHorn].play();
        icon(kHornIcon, hornSprite, 1, "hornSprite");
        // Started last, so if lighting the icon throws, no sequence is left to turn it off.
        startSequence("horn", horn());
    });
}

Sequence gamePlay::horn() {
    // wait counts game time, so the icon stays lit for longer if the clock is stopped in between.
    co_await wait(1);
    icon(kHornIcon, hornSprite, 0, "hornSprite");
}

void gamePlay::wiperOn() {
    toggle("wiperOn", wiperIndex, [&](bool on) {
        // The text "wiper" names a bool parameter that the bus's animator has to define under
        // exactly that name.
        animatorOf(bus(wiper)).setBool("wiper", on);
        iconOn(*wiperBtn, wiperimage, on ? 1 : 0, "wiperimage");
    });
}

void gamePlay::infobtn() {
    toggle("infobtn", infoIndex, [&](bool on) {
        panels[kInfoPanel].setActive(on);
        icon(kInfoIcon, infoSprite, on ? 1 : 0, "infoSprite");
    });
}

void gamePlay::acBtn() {
    toggle("acBtn", acI, [&](bool on) {
        // seatBtn plays and stops this same kAirCon source with its own counter, so whichever of
        // the two buttons was pressed last decides whether it sounds.
        if (on)
            gameplayAudios[kAirCon].play();
        else
            gameplayAudios[kAirCon].stop();
        icon(kAcIcon, acS, on ? 1 : 0, "acS");
    });
}

void gamePlay::smirrorBtn() {
    toggle("smirrorBtn", smIndex, [&](bool on) {
        // Two screen panels and the bus's own mirror object switch together. The panels go first,
        // so a bus without a mirror entry still gets them.
        panels[kMirrorLeftPanel].setActive(on);
        panels[kMirrorRightPanel].setActive(on);
        bus(sideMirrors).setActive(on);
        icon(kMirrorIcon, smSprite, on ? 1 : 0, "smSprite");
    });
}

// Its state 1 is the hidden panel.
void gamePlay::mdragBtn() {
    toggle("mdragBtn", mdIndex, [&](bool on) {
        panels[kSwitchPanel].setActive(!on);
        icon(kPanelSwitchIcon, mdragS, on ? 1 : 0, "mdragS");
    });
}

void gamePlay::radioBtn() {
    toggle("radioBtn", radioI, [&](bool on) {
        // Shows or hides the panel only; the level music is left to musicbtn.
        panels[kRadioPanel].setActive(on);
        icon(kRadioIcon, radioS, on ? 1 : 0, "radioS");
    });
}

void gamePlay::seatBtn() {
    toggle("seatBtn", seatI, [&](bool on) {
        // The animator sits on the seat button itself and runs only in state 0. Without one the
        // press ends here, before either sound changes.
        animatorOf(TransperentUi[kSeatIcon]).setEnabled(!on);
        // The two sounds swap: state 1 plays the air conditioning and stops the route sound, state
        // 0 does the reverse.
        if (on) {
            gameplayAudios[kAirCon].play();
            gameplayAudios[kRouteSound].stop();
        } else {
            gameplayAudios[kAirCon].stop();
            gameplayAudios[kRouteSound].play();
        }
        icon(kSeatIcon, seatS, on ? 1 : 0, "seatS");
    });
}

void gamePlay::handbrakeBtn() {
    // Only the icon follows the press; no brake is applied to the vehicle here.
    toggle("handbrakeBtn", handI,
           [&](bool on) { icon(kHandbrakeIcon, handS, on ? 1 : 0, "handS"); });
}

void gamePlay::raceBtn() {
    toggle("raceBtn", raceI, [&](bool on) { icon(kRaceIcon, raceS, on ? 1 : 0, "raceS"); });
}

void gamePlay::brakeBtn() {
    // Plays or stops the brake sound and sets the icon, without touching the Vehicle.
    toggle("brakeBtn", braI, [&](bool on) {
        if (on)
            gameplayAudios[kBrakeSound].play();
        else
            gameplayAudios[kBrakeSound].stop();
        icon(kBrakeIcon, braS, on ? 1 : 0, "braS");
    });
}

void gamePlay::PlightBtn() {
    toggle("PlightBtn", ligI, [&](bool on) {
        // playerLights is a separate per-bus table from the hlights that headlights() switches, so
        // the two buttons work independently.
        bus(playerLights).setActive(on);
        icon(kLightsIcon, ligS, on ? 1 : 0, "ligS");
    });
}

void gamePlay::MicBtn() {
    toggle("MicBtn", micI, [&](bool on) {
        // stop() on the second press cuts the sound off even if it has not finished.
        if (on)
            gameplayAudios[kMicSound].play();
        else
            gameplayAudios[kMicSound].stop();
        icon(kMicIcon, micS, on ? 1 : 0, "micS");
    });
}

}  // namespace wf
