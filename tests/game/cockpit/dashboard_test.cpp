// The dashboard's toggle buttons and indicators against the real gameplay scene: counters,
// icons and switched objects press by press, the catch-all handlers, the horn's icon timing and
// the bound keys.
#include <functional>
#include <string>
#include <vector>

#include "game/cockpit/dashboard_keys.h"
#include "game/menu/controls_change.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/pref_store.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_controls.h"
#include "tests/game/cockpit/cockpit_fixture.h"

namespace wf {
namespace {

// Returns a copy of the sprite name, so a value kept before a press still holds the old icon
// afterwards. The object must carry an Image, because the pointer is used unchecked.
std::string spriteOf(SceneObject& o) {
    return o.get<Image>()->sprite;
}

// What one button switches, read as text so a table can hold it.
using Effect = std::function<std::string(gamePlay&, Engine&)>;

std::string onOff(bool b) {
    return b ? "on" : "off";
}
// Takes a pointer to the table member, not the table, so one helper serves different tables. The
// scene and the selected bus index are looked up when the effect is read, which lets the case list
// outlive a reload of the level.
Effect objectShown(Table<SceneObject> gamePlay::*t) {
    return [t](gamePlay& g, Engine&) {
        return onOff(((g.*t)[VehicleSelection::_index]).activeInHierarchy());
    };
}
// Reads the panel's own flag, unlike objectShown, which also needs the parents to be active.
Effect panelShown(int i) {
    return [i](gamePlay& g, Engine&) { return onOff(g.panels[i].activeSelf()); };
}
// Joins the state to the number of starts, as in "playing/2". The state alone could not tell a
// horn restarted by a second press ("playing/1" to "playing/2") from one that simply went on
// sounding.
Effect sound(int i) {
    return [i](gamePlay& g, Engine&) {
        AudioSource& a = g.gameplayAudios[i];
        return std::string(a.isPlaying()  ? "playing"
                           : a.isPaused() ? "paused"
                                          : "stopped") +
               "/" + std::to_string(a.timesStarted());
    };
}

// One row of the press-by-press table. The handler name here just labels failures; the press
// itself goes through the button that the icon index selects.
struct ToggleCase {
    const char* handler;
    int gamePlay::*counter;
    int icon;  // TransperentUi index; -1 the wiper button; -2 no icon
    // Null when the button keeps one icon. The test then expects the sprite seen before the first
    // press and does not read iconAfter.
    gamePlay::SpritePair gamePlay::*pair;
    std::vector<int> iconAfter;  // sprite element after the 1st, 2nd, 3rd press
    // May be null, with effectAfter left empty. The row then checks the counter and icon alone.
    Effect effect;
    // Four entries when there is an effect: index 0 is the opening state and index n follows press
    // n. That puts it one ahead of iconAfter, where press n is at n - 1.
    std::vector<std::string> effectAfter;  // before any press, then after each press
};

const std::vector<ToggleCase>& toggleCases() {
    static const std::vector<ToggleCase> cases = {
        {"restartBtnT", &gamePlay::restartI, 0, &gamePlay::restartS, {1, 0, 1}, nullptr, {}},
        {"engBtnT",
         &gamePlay::engI,
         1,
         &gamePlay::engS,
         {1, 0, 1},
         [](gamePlay& g, Engine&) {
             // The level opens at "on/1" because drive has already started the engine. Switching
             // off keeps the count, and switching on again raises it: "off/1", then "on/2".
             return onOff(g.players[VehicleSelection::_index].get<Vehicle>()->engineOn) + "/" +
                    std::to_string(g.EngineAudio->timesStarted());
         },
         {"on/1", "off/1", "on/2", "off/2"}},
        {"camBtn",
         &gamePlay::camI,
         3,
         &gamePlay::camS,
         {1, 1, 0},
         [](gamePlay& g, Engine& e) {
             // The seat view is recognised by the active camera's path and is tested first, since
             // nearView only tells the two chase views apart. Three views turn on a counter that
             // flips between 0 and 1, so the icon cannot follow the counter: after press 3 the
             // counter is 1, yet the view is back to "chase" with icon 0.
             if (Camera::active(e)->object().path() ==
                 g.driverViews[VehicleSelection::_index].path())
                 return std::string("seat");
             auto* chase = g.rccCamera->getInChildren<ChaseCamera>();
             return std::string(chase->nearView ? "near" : "chase");
         },
         {"chase", "near", "seat", "chase"}},
        {"driveBtn",
         &gamePlay::driveI,
         5,
         &gamePlay::driveS,
         {1, 1, 1},
         [](gamePlay& g, Engine&) {
             // Pressing drive while already in gear 1 changes nothing but the counter, and its
             // icon stays lit on all three presses. The second half of the text checks that the
             // reverse icon stays off.
             return std::to_string(g.players[VehicleSelection::_index].get<Vehicle>()->gear) +
                    "/rev" + (spriteOf(g.TransperentUi[6]) == g.revS[0] ? "0" : "1");
         },
         {"1/rev0", "1/rev0", "1/rev0", "1/rev0"}},
        {"revBtn",
         &gamePlay::revI,
         6,
         &gamePlay::revS,
         {1, 1, 1},
         [](gamePlay& g, Engine&) {
             // The first press takes the gear from 1 to -1 and puts the drive icon out. Further
             // presses leave it at -1, so this button selects reverse and does not toggle it.
             return std::to_string(g.players[VehicleSelection::_index].get<Vehicle>()->gear) +
                    "/drive" + (spriteOf(g.TransperentUi[5]) == g.driveS[0] ? "0" : "1");
         },
         {"1/drive0", "-1/drive0", "-1/drive0", "-1/drive0"}},
        {"contBtn",
         &gamePlay::contI,
         2,
         nullptr,
         {},
         [](gamePlay&, Engine& e) {
             // Reads the choice twice, as the preferred mode and as the stored "MobileControl"
             // value. The -1 is the default passed to getInt, so "none/-1" means nothing has been
             // chosen yet; the presses then alternate "wheel/1" and "touch/0".
             auto m = VehicleControls::preferredMode(e);
             return std::string(!m                                          ? "none"
                                : *m == Vehicle::ControlMode::SteeringWheel ? "wheel"
                                                                            : "touch") +
                    "/" + std::to_string(e.prefs().getInt("MobileControl", -1));
         },
         {"none/-1", "wheel/1", "touch/0", "wheel/1"}},
        {"headlights",
         &gamePlay::hlIndex,
         8,
         &gamePlay::hlSprite,
         {1, 0, 1},
         objectShown(&gamePlay::hlights),
         {"off", "on", "off", "on"}},
        {"musicbtn",
         &gamePlay::muIndex,
         9,
         &gamePlay::muSprite,
         {1, 0, 1},
         sound(0),
         {"playing/1", "paused/1", "playing/2", "paused/2"}},
        {"hornBtn",
         &gamePlay::hornIndex,
         11,
         &gamePlay::hornSprite,
         {1, 1, 1},
         sound(1),
         {"stopped/0", "playing/1", "playing/2", "playing/3"}},
        {"wiperOn",
         &gamePlay::wiperIndex,
         -1,
         &gamePlay::wiperimage,
         {1, 0, 1},
         [](gamePlay& g, Engine&) {
             return onOff(g.wiper[VehicleSelection::_index].get<Animator>()->getBool("wiper"));
         },
         {"off", "on", "off", "on"}},
        {"infobtn",
         &gamePlay::infoIndex,
         13,
         &gamePlay::infoSprite,
         {1, 0, 1},
         panelShown(4),
         {"off", "on", "off", "on"}},
        {"acBtn",
         &gamePlay::acI,
         14,
         &gamePlay::acS,
         {1, 0, 1},
         sound(2),
         {"stopped/0", "playing/1", "stopped/1", "playing/2"}},
        {"smirrorBtn",
         &gamePlay::smIndex,
         15,
         &gamePlay::smSprite,
         {1, 0, 1},
         [](gamePlay& g, Engine&) {
             // Three flags run together, two panels and the driven bus's mirror, so "ononon"
             // demands that one press switches them all. A partial switch would read as something
             // like "ononoff".
             return onOff(g.panels[10].activeInHierarchy()) +
                    onOff(g.panels[11].activeInHierarchy()) +
                    onOff(g.sideMirrors[VehicleSelection::_index].activeInHierarchy());
         },
         {"offoffoff", "ononon", "offoffoff", "ononon"}},
        {"mdragBtn",
         &gamePlay::mdIndex,
         16,
         &gamePlay::mdragS,
         {1, 0, 1},
         panelShown(5),
         {"on", "off", "on", "off"}},
        {"radioBtn",
         &gamePlay::radioI,
         17,
         &gamePlay::radioS,
         {1, 0, 1},
         panelShown(6),
         {"off", "on", "off", "on"}},
        {"seatBtn",
         &gamePlay::seatI,
         20,
         &gamePlay::seatS,
         {1, 0, 1},
         [](gamePlay& g, Engine& e) {
             // The animation and sound 3 go together, and sound 2 is their opposite. The first
             // press turns "on stopped/0 playing/1" into "off playing/1 stopped/1", and the second
             // swaps them back with a new start for sound 3.
             return "anim " + onOff(g.TransperentUi[20].get<Animator>()->enabled()) + " " +
                    sound(2)(g, e) + " " + sound(3)(g, e);
         },
         {"anim on stopped/0 playing/1", "anim off playing/1 stopped/1",
          "anim on stopped/1 playing/2", "anim off playing/2 stopped/2"}},
        {"handbrakeBtn", &gamePlay::handI, 28, &gamePlay::handS, {1, 0, 1}, nullptr, {}},
        {"raceBtn", &gamePlay::raceI, 26, &gamePlay::raceS, {1, 0, 1}, nullptr, {}},
        {"brakeBtn",
         &gamePlay::braI,
         27,
         &gamePlay::braS,
         {1, 0, 1},
         sound(4),
         {"stopped/0", "playing/1", "stopped/1", "playing/2"}},
        {"PlightBtn",
         &gamePlay::ligI,
         30,
         &gamePlay::ligS,
         {1, 0, 1},
         objectShown(&gamePlay::playerLights),
         {"off", "on", "off", "on"}},
        {"MicBtn",
         &gamePlay::micI,
         31,
         &gamePlay::micS,
         {1, 0, 1},
         sound(5),
         {"stopped/0", "playing/1", "stopped/1", "playing/2"}},
    };
    return cases;
}

// Accepts -1 for the wiper button, which is held outside the TransperentUi table, or a plain
// index. Callers must deal with -2 first, since it would be used here as an index.
SceneObject& iconObject(gamePlay& g, int icon) {
    return icon == -1 ? *g.wiperBtn : g.TransperentUi[icon];
}

// Presses a button as a player does: a tap on its dashboard control.
void tap(SceneObject& o) {
    auto* b = o.get<Button>();
    // A failed ASSERT returns from tap alone: the test is marked as failed, but the caller carries
    // on with its next statement. This form of ASSERT is also why the helper returns void.
    ASSERT_NE(b, nullptr) << o.path();
    ASSERT_TRUE(b->click()) << o.path() << " did not take the tap";
}

TEST_F(Cockpit, EveryToggleCountsShowsItsIconAndSwitchesItsEffectPressByPress) {
    for (const ToggleCase& c : toggleCases()) {
        SCOPED_TRACE(c.handler);
        // A new level for each row puts the counters, icons and sound start counts back to their
        // opening values. Rows share objects, such as sound 2 in both acBtn and seatBtn, so
        // running them on one scene would upset the expected texts.
        drive(0, 1);
        // Taken after drive, because drive points gp at the newly loaded scene and older
        // references would belong to the previous one.
        SceneObject& button = c.icon == -2 ? gp->TransperentUi[0] : iconObject(*gp, c.icon);
        std::string before = spriteOf(button);
        EXPECT_EQ(gp->*c.counter, 0);
        if (c.pair) {
            EXPECT_EQ(before, (gp->*c.pair)[0]) << "the level opens on the off icon";
        }
        if (c.effect) {
            EXPECT_EQ(c.effect(*gp, *engine), c.effectAfter[0]) << "before any press";
        }
        for (int press = 1; press <= 3; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            tap(button);
            // The counter alternates 1, 0, 1 for all the rows, even where the icon stays lit, as
            // with the horn, drive and reverse.
            EXPECT_EQ(gp->*c.counter, press % 2);
            if (c.pair) {
                // Goes through iconAfter instead of the counter because the two can differ: on the
                // second horn press the counter is 0 but the icon is still element 1.
                EXPECT_EQ(spriteOf(button), (gp->*c.pair)[size_t(c.iconAfter[size_t(press - 1)])]);
            } else {
                EXPECT_EQ(spriteOf(button), before) << "no icon change";
            }
            if (c.effect) {
                EXPECT_EQ(c.effect(*gp, *engine), c.effectAfter[size_t(press)]);
            }
            // Stepped after the checks, so the counter, icon and effect must all have changed
            // within the tap itself. One frame between presses also keeps the three horn presses
            // well inside the second after which its icon goes back.
            engine->frame();
        }
    }
}

TEST_F(Cockpit, TheSwitchedObjectsAreTheDrivenBussOnly) {
    // Bus 2, not the default 1, so code that ignored the selection and switched a fixed entry
    // would be caught.
    drive(0, 2);
    gp->headlights();
    gp->PlightBtn();
    gp->smirrorBtn();
    gp->lindBtn();
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(gp->hlights[v].activeSelf(), v == 2);
        EXPECT_EQ(gp->playerLights[v].activeSelf(), v == 2);
        EXPECT_EQ(gp->sideMirrors[v].activeSelf(), v == 2);
        // Child 0 holds the left lamps, which is the side lindBtn switches.
        EXPECT_EQ(gp->dblIndicators[v].child(0)->activeSelf(), v == 2);
    }
}

TEST_F(Cockpit, AFailingEffectIsSwallowedLoggedAndLeavesTheIcon) {
    struct Case {
        const char* handler;
        // Removes something the handler needs, after the level has loaded normally, so that the
        // press fails partway through.
        std::function<void(gamePlay&)> breakIt;
        int gamePlay::*counter;
        int icon;
        const char* logged;
    };
    // The expected messages name index 1 for the driven bus, or for the second wiper sprite:
    // resize(1) leaves element 0 in place and takes away the on icon. The two rows with icon -2
    // skip the icon check; for dblIndBtn there is no icon left to read, as its table is cleared.
    const Case cases[] = {
        {"headlights", [](gamePlay& g) { g.hlights.clear(); }, &gamePlay::hlIndex, 8,
         "Dashboard button headlights skipped the rest of its press: missing content: "
         "gamePlay.hlights[1]"},
        {"smirrorBtn", [](gamePlay& g) { g.sideMirrors.clear(); }, &gamePlay::smIndex, 15,
         "gamePlay.sideMirrors[1]"},
        {"wiperOn", [](gamePlay& g) { g.wiperimage.resize(1); }, &gamePlay::wiperIndex, -1,
         "gamePlay.wiperimage[1]"},
        {"lindBtn", [](gamePlay& g) { g.dblIndicators.clear(); }, &gamePlay::lindI, 24,
         "gamePlay.dblIndicators[1]"},
        {"dblIndBtn", [](gamePlay& g) { g.TransperentUi.clear(); }, &gamePlay::dblI, -2,
         "gamePlay.TransperentUi[10]"},
        {"contBtn", [](gamePlay&) { controlsChange::instance.reset(); }, &gamePlay::contI, -2,
         "controlsChange.instance"},
        {"driveBtn", [](gamePlay& g) { g.players[VehicleSelection::_index].setActive(false); },
         &gamePlay::driveI, 5, "no vehicle is being driven"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        drive(0, 1);
        // Read before the scene is broken, to have the opening icon to compare with.
        std::string icon = c.icon >= -1 ? spriteOf(iconObject(*gp, c.icon)) : "";
        c.breakIt(*gp);
        // Begins after loading and breaking the scene, so the single warning expected below has to
        // come from the press.
        LogCapture log;
        // Called by name instead of tapped, because a case may have removed the very button a tap
        // would need. No exception may leave the handler.
        EXPECT_NO_THROW(gp->type().handler(c.handler)->call(*gp));
        // The counter moves before the effect runs, so a failed press still counts and the next
        // press will take the opposite branch.
        EXPECT_EQ(gp->*c.counter, 1) << "the counter has moved all the same";
        if (c.icon >= -1) {
            EXPECT_EQ(spriteOf(iconObject(*gp, c.icon)), icon);
        }
        // Matches part of the text. The headlights row spells out the whole message, and the
        // others give just the part that differs.
        EXPECT_TRUE(log.contains(c.logged)) << log.dump();
        EXPECT_EQ(log.count(LogLevel::Warn), 1) << log.dump();
    }
    // What ran before the failure stays done: the mirror panels are shown, the bus's mirror is not.
    drive(0, 1);
    gp->sideMirrors.clear();
    gp->smirrorBtn();
    EXPECT_TRUE(gp->panels[10].activeSelf());
    EXPECT_TRUE(gp->panels[11].activeSelf());
    // The icon is set after the bus's mirror, so the failure there leaves it off although both
    // panels are already up.
    EXPECT_EQ(spriteOf(gp->TransperentUi[15]), gp->smSprite[0]);
}

// Each press starts its own one-second sequence and none cancels another. In frames at 60 a
// second, the presses fall at 0, 30 and 72, and the first two sequences end at 60 and 90.
TEST_F(Cockpit, TheHornIconGoesBackOneSecondAfterTheFirstPressAndWaitsForTheClock) {
    drive();
    SceneObject& horn = gp->TransperentUi[gamePlay::kHornIcon];
    gp->hornBtn();
    seconds(0.5);
    gp->hornBtn();
    // The sound starts again at once on the second press, while the icon is still lit from the
    // first.
    EXPECT_EQ(gp->gameplayAudios[1].timesStarted(), 2);
    // 29 frames, which with the 30 before makes 59: the last frame on which the icon must still be
    // lit. The single frame that follows completes the second.
    seconds(0.5 - 1.0 / 60);
    EXPECT_EQ(spriteOf(horn), gp->hornSprite[1]);
    engine->frame();
    EXPECT_EQ(spriteOf(horn), gp->hornSprite[0]) << "1 s after the first press";
    seconds(0.2);
    gp->hornBtn();  // lit again by a third press
    EXPECT_EQ(spriteOf(horn), gp->hornSprite[1]);
    // Brings the count to frame 96. The second press's sequence ended at 90 and put the icon out,
    // although the third press at 72 would have kept it lit until 132.
    seconds(0.4);
    EXPECT_EQ(spriteOf(horn), gp->hornSprite[0]) << "the second press's sequence ends";

    // Stopped with the third press's sequence still pending. Neither that one nor the one started
    // by the next press may advance during the 180 frames stepped below.
    engine->clock().setTimeScale(0);
    gp->hornBtn();
    seconds(3);
    EXPECT_EQ(spriteOf(horn), gp->hornSprite[1]) << "no game time has passed";
    engine->clock().setTimeScale(1);
    // 63 frames, a little over the 60 that the latest press needs. The third press's sequence runs
    // out earlier in the same stretch, so both are finished here.
    seconds(1.05);
    EXPECT_EQ(spriteOf(horn), gp->hornSprite[0]);
}

// --- indicators ----------------------------------------------------------------------------

struct Lights {
    bool left, right;     // lamps
    int dbl, lind, rind;  // counters
};

// The four-state machine: from each state, the state each press leads to.
Lights afterPress(Lights s, char press) {
    // The state is read from the counters, at most one of which is 1. With the hazard lights on,
    // left is therefore false even though the left lamps are lit, and pressing left moves to left
    // alone instead of to off.
    bool hazard = s.dbl == 1, left = s.lind == 1, right = s.rind == 1;
    // Values follow the field order: left lamp, right lamp, then the hazard, left and right
    // counters.
    Lights off{false, false, 0, 0, 0}, L{true, false, 0, 1, 0}, R{false, true, 0, 0, 1},
        H{true, true, 1, 0, 0};
    // A button that is on switches everything off; any other press replaces the current state
    // outright. H then L gives left lamps with counters 0, 1, 0, and a second L gives off.
    switch (press) {
        case 'H':
            return hazard ? off : H;
        case 'L':
            return left ? off : L;
        default:
            return right ? off : R;
    }
}

TEST_F(Cockpit, EveryOrderOfIndicatorPressesLeavesTheLampsIconsAndCounters) {
    // Every sequence of up to four presses of hazard, left and right.
    std::vector<std::string> orders{""};
    // Each round extends just the strings of the current length, giving 1 + 3 + 9 + 27 + 81 = 121
    // orders, the empty one included.
    for (int len = 0; len < 4; ++len) {
        // Gathered separately because appending to orders while looping over it could invalidate
        // the iterators.
        std::vector<std::string> next;
        for (const std::string& o : orders)
            if (int(o.size()) == len)
                for (char c : {'H', 'L', 'R'}) next.push_back(o + c);
        orders.insert(orders.end(), next.begin(), next.end());
    }
    // Loaded once for all the orders, which is why the loop below resets the state by hand.
    // Counters, lamps and icons must be reset together, or an order would start from a mixture of
    // two states.
    drive(0, 3);
    SceneObject& lamps = gp->dblIndicators[3];
    for (const std::string& order : orders) {
        SCOPED_TRACE("presses " + order);
        // Back to Off, as the level opens.
        gp->dblI = gp->lindI = gp->RindI = 0;
        lamps.child(0)->setActive(false);
        lamps.child(1)->setActive(false);
        gp->TransperentUi[10].get<Image>()->setSprite(gp->dblS[0]);
        gp->TransperentUi[24].get<Image>()->setSprite(gp->lindS[0]);
        gp->TransperentUi[25].get<Image>()->setSprite(gp->RindS[0]);
        Lights want{false, false, 0, 0, 0};
        for (char p : order) {
            // The model advances in step with the real presses, and the two are compared after the
            // last one. Shorter orders are in the list themselves, so "HL" has already checked the
            // middle of "HLR".
            want = afterPress(want, p);
            if (p == 'H') tap(gp->TransperentUi[gamePlay::kHazardIcon]);
            if (p == 'L') tap(gp->TransperentUi[gamePlay::kLeftIcon]);
            if (p == 'R') tap(gp->TransperentUi[gamePlay::kRightIcon]);
        }
        // With no presses there is nothing to check beyond the reset just made.
        if (order.empty()) continue;
        EXPECT_EQ(lamps.child(0)->activeSelf(), want.left);
        EXPECT_EQ(lamps.child(1)->activeSelf(), want.right);
        EXPECT_EQ(gp->dblI, want.dbl);
        EXPECT_EQ(gp->lindI, want.lind);
        EXPECT_EQ(gp->RindI, want.rind);
        // Each icon shows the sprite of its counter: the on one for the single button that is on.
        EXPECT_EQ(spriteOf(gp->TransperentUi[10]), gp->dblS[size_t(want.dbl)]);
        EXPECT_EQ(spriteOf(gp->TransperentUi[24]), gp->lindS[size_t(want.lind)]);
        EXPECT_EQ(spriteOf(gp->TransperentUi[25]), gp->RindS[size_t(want.rind)]);
    }
}

TEST_F(Cockpit, LampsBlinkWithATickWhileOn) {
    drive(0, 1);
    SceneObject& left = *gp->dblIndicators[1].child(0);
    // The blinking object lies below the side's own object: the side stays active while the
    // indicator is on, and "Lamps" goes on and off beneath it.
    SceneObject* lamps = left.findChild("Lamps");
    ASSERT_NE(lamps, nullptr);
    // One relay for the bus, wherever the lamps are.
    auto* tick = gp->players[1].findPath("Sounds/Tick")->get<AudioSource>();
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->isPlaying());
    gp->lindBtn();
    int on = 0, off = 0;
    for (int f = 0; f < 96; ++f) {  // 1.6 s: two blink rounds
        engine->frame();
        (lamps->activeInHierarchy() ? on : off)++;
    }
    // An even split of the 96 frames would be 48 each. Asking for more than 30 both ways leaves
    // room for the blink's phase but fails if the lamps stay lit or dark.
    EXPECT_GT(on, 30);
    EXPECT_GT(off, 30);
    EXPECT_TRUE(tick->isPlaying());
    gp->lindBtn();
    // The relay gets one frame to notice that the lamps are off before it is checked.
    engine->frame();
    EXPECT_FALSE(tick->isPlaying()) << "the relay stops with the lamps";
}

// The hazard lights blink both sides with the one tick the single indicator has, no louder; a
// side coming on starts the tick again in step with its lamps.
TEST_F(Cockpit, TheHazardLightsTickAsOneIndicatorDoes) {
    drive(0, 2);
    SceneObject& bus = gp->players[2];
    auto* tick = bus.findPath("Sounds/Tick")->get<AudioSource>();
    ASSERT_NE(tick, nullptr);
    // Walks the bus's whole tree and counts playing sources that use the same clip as the known
    // tick. A second relay is found wherever it hangs, which checking the one known source would
    // miss.
    auto playingTicks = [&] {
        int n = 0;
        // Objects still to be visited. The order of the walk does not matter, since the result is
        // a count.
        std::vector<SceneObject*> todo{&bus};
        while (!todo.empty()) {
            SceneObject* o = todo.back();
            todo.pop_back();
            for (const auto& c : o->children()) todo.push_back(c.get());
            for (const auto& c : o->components())
                if (auto* a = dynamic_cast<const AudioSource*>(c.get());
                    a && a->isPlaying() && a->clip == tick->clip)
                    ++n;
        }
        return n;
    };
    // One side alone gives the reference volume and start count that the hazard lights are
    // measured against.
    gp->lindBtn();
    engine->frame();
    float single = Audio::of(*engine).effectiveVolume(*tick);
    EXPECT_EQ(playingTicks(), 1);
    int starts = tick->timesStarted();
    // Pressed with the left side already on, so the left lamps stay lit and just the right side
    // comes on. That accounts for a single extra start.
    gp->dblIndBtn();
    // Half a second, long enough for a second source or repeated restarts to show up in the counts
    // below.
    for (int f = 0; f < 30; ++f) engine->frame();
    EXPECT_TRUE(gp->dblIndicators[2].child(0)->activeSelf());
    EXPECT_TRUE(gp->dblIndicators[2].child(1)->activeSelf());
    EXPECT_EQ(playingTicks(), 1) << "both sides, one relay";
    EXPECT_FLOAT_EQ(Audio::of(*engine).effectiveVolume(*tick), single);
    EXPECT_EQ(tick->timesStarted(), starts + 1) << "the right side came on: in step with it";
    gp->dblIndBtn();
    engine->frame();
    EXPECT_EQ(playingTicks(), 0);
}

// --- keys and pad --------------------------------------------------------------------------

TEST_F(Cockpit, EveryBoundActionPressesItsDashboardButton) {
    struct Case {
        const char* action;
        // A function instead of a counter pointer, because some actions are judged by the engine,
        // the gear or a panel.
        std::function<std::string(gamePlay&, Engine&)> read;
        std::string before, after;
    };
    auto counter = [](int gamePlay::*c) {
        // The member pointer is captured by value, as the outer call has returned by the time the
        // reader runs.
        return [c](gamePlay& g, Engine&) { return std::to_string(g.*c); };
    };
    const Case cases[] = {
        {"horn", counter(&gamePlay::hornIndex), "0", "1"},
        {"lights", counter(&gamePlay::hlIndex), "0", "1"},
        {"indicatorLeft", counter(&gamePlay::lindI), "0", "1"},
        {"indicatorRight", counter(&gamePlay::RindI), "0", "1"},
        {"hazard", counter(&gamePlay::dblI), "0", "1"},
        {"engine",
         [](gamePlay& g, Engine&) {
             return onOff(g.players[VehicleSelection::_index].get<Vehicle>()->engineOn);
         },
         "on", "off"},
        {"camera", counter(&gamePlay::camI), "0", "1"},
        {"wipers", counter(&gamePlay::wiperIndex), "0", "1"},
        {"gear",
         [](gamePlay& g, Engine&) {
             return std::to_string(g.players[VehicleSelection::_index].get<Vehicle>()->gear);
         },
         "1", "-1"},
        {"pause", [](gamePlay& g, Engine&) { return onOff(g.panels[7].activeSelf()); }, "off",
         "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        drive(0, 1);
        Input& in = Input::of(*engine);
        EXPECT_EQ(c.read(*gp, *engine), c.before);
        // Held for one frame, then released for another. An action that fired on the release too
        // would flip a counter from 0 to 1 and back to 0, which the final check would catch.
        in.setButton(c.action, true);
        engine->frame();
        in.setButton(c.action, false);
        engine->frame();
        EXPECT_EQ(c.read(*gp, *engine), c.after) << "one press, one change";
    }
    // Gear alternates; the engine key starts the engine again (and only once per press).
    drive(0, 1);
    Input& in = Input::of(*engine);
    Vehicle* bus = gp->players[1].get<Vehicle>();
    for (int press = 0; press < 3; ++press) {
        in.setButton("gear", true);
        engine->frame();
        in.setButton("gear", false);
        engine->frame();
        // The gear starts at 1, so presses 0, 1 and 2 give -1, 1 and -1.
        EXPECT_EQ(bus->gear, press % 2 == 0 ? -1 : 1) << press;
        in.setButton("engine", true);
        engine->frame();
        in.setButton("engine", false);
        engine->frame();
        // The engine is running after drive, so press 0 stops it, press 1 starts it and press 2
        // stops it again.
        EXPECT_EQ(bus->engineOn, press % 2 == 1) << press;
    }
}

TEST_F(Cockpit, KeysPressNothingBeforeTheDrivingStarts) {
    // The scene is set up by hand because drive would skip the intro, which is the phase wanted
    // here.
    registerGameComponents();
    resetProcessState();
    ads::resetForTests();
    engine = std::make_unique<Engine>(EngineOptions{WF_CONTENT_DIR});
    ASSERT_TRUE(engine->scenes().loadNow("GamePlay"));
    engine->frame();
    gp = engine->findComponent<gamePlay>();
    // The same action raises hornIndex to 1 once driving has begun, as the test above shows, so a
    // 0 here comes from the phase and not from an unbound key.
    Input::of(*engine).setButton("horn", true);
    engine->frame();
    EXPECT_EQ(gp->hornIndex, 0) << "the intro is running";
}

}  // namespace
}  // namespace wf
