// The route against the real gameplay scene: every level driven by the autopilot from the
// route's start to its finish, with each event's objects, sounds, animation parameters, saved
// keys and waits checked frame by frame; then the tag rules, fails, a second finish, missing
// content and leaving in the middle of a stop.
#include "game/route/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/ads/ad_access.h"
#include "game/level/game_play.h"
#include "game/level/process_state.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "game/register.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/path/path_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle.h"
#include "tests/support/gameplay_start.h"

namespace wf {
namespace {

// Runs the gameplay scene at 60 frames a second and checks when things happen as well as that they
// happen. drive() loads a level and sets gp and player, step() advances frames, and watch() keeps
// the first frame at which a condition held, so moments can be compared after the run. The long
// test takes its expected moments from levelCases() and reachedTable() and lets the autopilot
// reach the volumes; several shorter ones hand a volume straight to the player and count frames
// from there.
constexpr int kFps = 60;
// Rounds, so that a product landing just under a whole number does not lose a frame: 0.5 s is 30
// frames and 17.5 s is 1050.
int frames(double s) {
    return int(std::lround(s * kFps));
}

// Holds one engine and pointers into its loaded level. gp and player are null until drive() has
// run and belong to that load: after another drive() or a scene change, pointers and references
// taken earlier must not be used.
class Route : public ::testing::Test {
  protected:
    // The level loaded, its intro skipped, the engine started and the route confirmed.
    void drive(int level, int bus = 0) {
        // A fatal failure here leaves only drive(), not the test that called it, so a caller that
        // must stop has to ask HasFatalFailure().
        ASSERT_NO_FATAL_FAILURE(testing::startGamePlay(engine, gp, level, bus));
        step(frames(1.5));
        gp->ok();
        // The Player component sits on the bus object itself, so the bus chosen decides which one
        // is driven.
        player = gp->players[bus].get<Player>();
        ASSERT_NE(player, nullptr);
    }
    void step(int n = 1) {
        // The frame runs first, then the counter moves, then the watches are tested, so a recorded
        // number names a frame already completed. A condition that holds when watch() is called is
        // recorded at the next step, not at once.
        for (int i = 0; i < n; ++i) {
            engine->frame();
            ++frame;
            for (auto& [name, w] : watches)
                if (w.at < 0 && w.test()) w.at = frame;
        }
    }
    // Records the first frame at which `test` holds.
    void watch(const std::string& name, std::function<bool()> test) {
        // Using a name again replaces the old condition and sets its moment back to -1.
        watches[name] = {std::move(test), -1};
    }
    // Gives -1 while the condition has not held yet; a name never watched throws.
    int at(const std::string& name) { return watches.at(name).at; }

    bool shown(SceneObject& o) { return o.activeInHierarchy(); }
    SceneObject& bus() { return gp->players[VehicleSelection::_index]; }
    Animator& anim(SceneObject& o) { return *o.get<Animator>(); }
    // A passenger or bird counts as sent once its PathMover is enabled.
    bool sent(SceneObject& p) { return p.get<PathMover>()->enabled(); }
    float drag() { return bus().get<Rigidbody>()->drag; }
    PrefStore& prefs() { return engine->prefs(); }
    SceneObject& volume(const std::string& name) {
        // Scene names count levels from 1 and levelNo from 0, so level 0 looks under
        // /Levels/Level1/RouteEvents.
        SceneObject* o = engine->find("/Levels/Level" + std::to_string(MainMenu::levelNo + 1) +
                                      "/RouteEvents/" + name);
        // Throws instead of returning null, so a wrong name ends the test with that name in the
        // message.
        if (!o) throw std::runtime_error("no volume " + name);
        return *o;
    }
    // Enters the volume directly, as the bus's trigger would.
    void enter(SceneObject& o) { player->onTriggerEnter(*o.get<Collider>()); }

    struct Watch {
        std::function<bool()> test;
        int at;
    };
    std::unique_ptr<Engine> engine;
    gamePlay* gp = nullptr;
    Player* player = nullptr;
    int frame = 0;
    std::map<std::string, Watch> watches;
};

// Expected moments, in seconds after the stop was reached.
struct Stop {
    // The tag also decides what the rider numbers mean: entries of dropPassengers for "Drop", of
    // pickPersons for the other stops.
    const char* tag;
    std::vector<int> riders;        // in the order they set off; -1: none (a drop-off)
    // Runs in step with riders: entry k is the moment rider k of that list sets off.
    std::vector<double> sendTimes;  // when each of them sets off
    double doorsOpen, doorsClose, controlBack;
    std::vector<int> arrowsShownAtEnd;  // shown when the sequence ends (after controlBack)
    // Compared only for arrows that were still hidden when the stop was reached; -1 goes with an
    // empty arrow list.
    double arrowsAt;
};

// A main stop: doors at 4 s, [10] at 6 s, the level's ten after the first wait, [11] last.
Stop mainStop(int first, double firstWait, std::vector<double> waits, double control,
              std::vector<int> arrows) {
    // doorsClose starts as 0 and is filled in at the end, since it depends on the sum of the
    // waits.
    Stop s{"Pick", {10}, {6}, 4, 0, control, std::move(arrows), control + 1};
    // For level 0, with no first wait, rider 0 leaves at 6 s together with rider 10, rider 9 at
    // 10.5 s, and after the 16 s wait rider 11 at 26.5 s. The doors then close at 29.5 s.
    double t = 6 + firstWait;
    for (int k = 0; k < 10; ++k) {
        s.riders.push_back(first + k);
        s.sendTimes.push_back(t);
        // Each rider's wait is added after that rider is listed, so waits needs ten entries; the
        // tenth is the gap before rider 11.
        t += waits[size_t(k)];
    }
    s.riders.push_back(11);
    s.sendTimes.push_back(t);
    s.doorsClose = t + 3;
    return s;
}

Stop dropStop() {
    Stop s{"Drop", {}, {}, 2, 17.5, 20, {}, -1};
    // The first passenger leaves at 2.5 s and the nine waits add up to 7 s, so the last one leaves
    // at 9.5 s.
    double t = 2.5;
    const double waits[] = {1, 0.5, 1, 0.5, 1, 0.5, 1, 0.5, 1};
    for (int k = 0; k < 10; ++k) {
        s.riders.push_back(k);
        s.sendTimes.push_back(t);
        // There are only nine waits for ten passengers; without the check the last round would
        // read past the array.
        if (k < 9) t += waits[k];
    }
    return s;
}

struct LevelCase {
    int level;
    std::vector<Stop> stops;  // in route order
    int checkpoints;
};

std::vector<LevelCase> levelCases() {
    const std::vector<double> even(9, 0.5);
    // Appends the long wait before rider 11, which turns nine gaps between the ten riders into the
    // ten values mainStop() reads.
    auto w = [](std::vector<double> v) {
        v.push_back(16);
        return v;
    };
    // The extra stop of level 0 has a single rider, number 12. Together with 10 and 11, used by
    // every main stop, that is why the groups of ten begin at 0, 13, 23, 33 and 43.
    Stop second{"Pick2", {12}, {6}, 4, 16, 19.5, {}, -1};
    return {
        {0, {mainStop(0, 0, w(even), 33, {1}), second, dropStop()}, 3},
        {1, {mainStop(13, 1, w(even), 34, {5}), dropStop()}, 3},
        {2, {mainStop(23, 1, w(even), 34, {8}), dropStop()}, 3},
        {3, {mainStop(33, 1, w(even), 34, {14}), dropStop()}, 3},
        {4,
         {mainStop(43, 1, w({0.5, 0.5, 0.5, 0.5, 1, 0.5, 1.5, 0.5, 0.5}), 35.5, {1, 11}),
          dropStop()},
         2},
    };
}

// The stop view of a stop: which arrows and completion object it switches when reached.
struct StopReached {
    std::vector<int> arrowsHidden, arrowsShown;
    bool completion;  // Comple_P[level] shown
    bool stopMarker;  // child 4 of the bus shown
};

// A drop hides the arrow that led to it and shows the next, for example 2 and then 3 at level 0. A
// first stop switches no arrow on arrival, and only the drop at level 0 has both the completion
// object and the stop marker.
StopReached reachedTable(int level, const std::string& tag) {
    if (tag == "Pick") return {{}, {}, false, true};
    if (tag == "Pick2") return {{1}, {2}, false, true};
    static const std::map<int, StopReached> drops = {
        {0, {{2}, {3}, true, true}},    {1, {{5}, {6}, true, false}},
        {2, {{8}, {9}, true, false}},   {3, {{14}, {15}, true, false}},
        {4, {{11}, {12}, true, false}},
    };
    // at() throws for a level without a row, so a new level needs an entry here before its drop
    // can be checked.
    return drops.at(level);
}

TEST_F(Route, EachLevelDrivenByTheAutopilotFromStartToFinish) {
    for (const LevelCase& c : levelCases()) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Cleared before drive(), because step() still runs the old conditions and they refer to
        // objects of the level before.
        watches.clear();
        frame = 0;
        // Levels 0 to 3 each use a different one of the four buses, and level 4 takes bus 0 again.
        drive(c.level, c.level % 4);
        // drive() can only return from itself on a fatal failure, so the test stops here before it
        // touches gp.
        if (HasFatalFailure()) return;
        gamePlay& g = *gp;
        const int v = VehicleSelection::_index;
        SceneObject& door = g.openDoors[v];
        Animator& doorAnim = anim(door);
        // Both tables name the same object, so a single animator carries DoorOpen and DoorClose.
        ASSERT_EQ(&door, &g.closeDoors[v]);
        EXPECT_EQ(player->CPS->text, "0");
        EXPECT_FALSE(prefs().has("Levels" + std::to_string(c.level)));

        Autopilot::of(*engine).engage();
        // The number of starts is compared, not isPlaying(), because a short sound may be over by
        // the time it is looked at.
        int doorSounds = g.gameplayAudios[18].timesStarted();
        for (size_t si = 0; si < c.stops.size(); ++si) {
            const Stop& s = c.stops[si];
            SCOPED_TRACE(std::string("stop ") + s.tag);
            watches.clear();
            watch("reached", [&] { return shown(g.LevelCams[2]); });
            // Reach the stop, checkpoints on the way.
            for (int n = 0; n < frames(400) && at("reached") < 0; ++n) step();
            ASSERT_GE(at("reached"), 0) << "the stop was never reached";
            // All moments of the stop count from this frame. No frame runs between here and the
            // waiting checks, so they see the state exactly on arrival.
            const int t0 = at("reached");
            StopReached r = reachedTable(c.level, s.tag);
            EXPECT_FALSE(shown(*g.uiButtons));
            EXPECT_FALSE(shown(*g.rccCamera));
            EXPECT_FLOAT_EQ(drag(), 10);
            EXPECT_TRUE(anim(g.LevelCams[2]).getBool("playercam"));
            EXPECT_EQ(shown(*bus().child(4)), r.stopMarker);
            for (int a : r.arrowsHidden) EXPECT_FALSE(g.D_arrows[a].activeSelf()) << "arrow " << a;
            for (int a : r.arrowsShown) EXPECT_TRUE(shown(g.D_arrows[a])) << "arrow " << a;
            EXPECT_EQ(shown(g.Comple_P[c.level]), r.completion);
            if (r.completion) {
                EXPECT_FALSE(shown(*g.sitParent));
                EXPECT_TRUE(shown(*g.dropParent));
            }
            if (std::string(s.tag) != "Drop") {
                // Placed at the stop's placement.
                static const std::map<std::pair<int, std::string>, int> place = {
                    {{0, "Pick"}, 0}, {{0, "Pick2"}, 1}, {{1, "Pick"}, 2},
                    {{2, "Pick"}, 3}, {{3, "Pick"}, 4},  {{4, "Pick"}, 5}};
                Vec3 want = g.pickPositions[place.at({c.level, s.tag})].position();
                Vec3 d = bus().position() - want;
                // Height is left out; only the distance on the ground counts.
                EXPECT_LT(std::hypot(d.x, d.z), 0.3f) << "placed at the stop";
            }
            Table<SceneObject>& people =
                std::string(s.tag) == "Drop" ? g.dropPassengers : g.pickPersons;
            for (size_t k = 0; k < s.riders.size(); ++k) {
                SceneObject& p = people[s.riders[k]];
                // Nobody may have left on arrival; the earliest rider of any stop sets off 2.5 s
                // later.
                EXPECT_FALSE(sent(p)) << "rider " << s.riders[k] << " waits";
                watch("send" + std::to_string(k), [&p, this] { return sent(p); });
            }
            // Watches are tested in the order of their names, so "close" comes before "open" and
            // can hold at the earliest one frame after the doors opened.
            watch("open", [&] { return doorAnim.getBool("DoorOpen"); });
            // DoorClose stays set from an earlier stop until the doors open again.
            watch("close", [&] { return at("open") >= 0 && doorAnim.getBool("DoorClose"); });
            watch("view", [&] { return shown(*g.rccCamera); });
            watch("control", [&] { return shown(*g.uiButtons); });
            // An arrow that is already active would be recorded in the very next frame and miss
            // its expected moment, so such arrows are only checked for being shown at the end.
            std::vector<int> newArrows;  // level 2's gate already showed its arrow
            for (int a : s.arrowsShownAtEnd)
                if (!g.D_arrows[a].activeSelf()) newArrows.push_back(a);
            // activeSelf: level 4's boarding also shows level 0's arrow 1, which stays unseen.
            for (int a : newArrows)
                watch("arrow" + std::to_string(a), [&g, a] { return g.D_arrows[a].activeSelf(); });
            for (int n = 0; n < frames(40) && at("control") < 0; ++n) step();
            // The arrows come one second after control returns, so the run goes on for 90 more
            // frames before anything is compared.
            step(frames(1.5));

            // One frame of tolerance either way. A watch that never held gives -1, which lands far
            // outside it, so a missing event fails here too.
            auto near = [&](const std::string& name, double seconds) {
                EXPECT_NEAR(at(name) - t0, frames(seconds), 1) << name << " at " << seconds << " s";
            };
            near("open", s.doorsOpen);
            for (size_t k = 0; k < s.riders.size(); ++k)
                near("send" + std::to_string(k), s.sendTimes[k]);
            near("close", s.doorsClose);
            near("view", s.controlBack - 0.5);
            near("control", s.controlBack);
            for (int a : newArrows) near("arrow" + std::to_string(a), s.arrowsAt);
            for (int a : s.arrowsShownAtEnd)
                EXPECT_TRUE(g.D_arrows[a].activeSelf()) << "arrow " << a;
            EXPECT_EQ(g.gameplayAudios[18].timesStarted(), doorSounds + 2)
                << "door sound at open and close";
            // Takes a new base, so the next stop again expects exactly two more starts.
            doorSounds = g.gameplayAudios[18].timesStarted();
            // The hold raised drag to 10; it must be back at 0.01 or the bus could hardly drive
            // on.
            EXPECT_FLOAT_EQ(drag(), 0.01f);
            EXPECT_FALSE(shown(g.LevelCams[2]));
            EXPECT_FALSE(shown(*bus().child(4)));
            // Walks: each rider's parameter is set; a boarding one has gone into the bus.
            for (int idx : s.riders) {
                SceneObject& p = people[idx];
                // Riders 10 and 12 walk with their own parameter, "pick2"; the other boarding
                // riders use "pick".
                const char* walk = std::string(s.tag) == "Drop" ? "drop"
                                   : (idx == 10 || idx == 12)   ? "pick2"
                                                                : "pick";
                EXPECT_TRUE(anim(p).getBool(walk)) << "rider " << idx << " walks with " << walk;
                if (std::string(s.tag) != "Drop") {
                    EXPECT_TRUE(p.get<PathMover>()->finished())
                        << "rider " << idx << " reached the door";
                    EXPECT_FALSE(p.activeSelf()) << "rider " << idx << " is inside";
                }
            }
        }

        // On to the finish.
        watches.clear();
        watch("finish", [&] { return shown(g.panels[9]); });
        watch("loading", [&] { return shown(g.panels[7]); });
        watch("complete", [&] { return shown(g.panels[3]); });
        for (int n = 0; n < frames(300) && at("finish") < 0; ++n) step();
        ASSERT_GE(at("finish"), 0) << "the finish was never reached";
        const int tf = at("finish");
        const std::string levelKey = "Levels" + std::to_string(c.level);
        EXPECT_EQ(prefs().getInt(levelKey), 1);
        // In the finish frame the level is already marked as done but nothing has been paid; the
        // pay is expected only after the run below.
        EXPECT_FALSE(prefs().has("Total_Cash"));
        EXPECT_TRUE(g.gameplayAudios[17].isPlaying());
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown(*bus().child(i))) << "child " << i;
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(g.CompleteParking[i].activeSelf());
        EXPECT_FALSE(shown(*g.uiButtons));
        EXPECT_FALSE(g.gameplayAudios[3].isPlaying());
        EXPECT_FLOAT_EQ(drag(), 10);
        EXPECT_TRUE(Vehicle::active(*engine)->engineOn);
        // Kept to show that the music is not started a second time during the waits that follow.
        const int finishStarts = g.gameplayAudios[17].timesStarted();
        // Every checkpoint of the level was passed: CPS 100 n, "Checkpoint" 100 (n - 1).
        EXPECT_EQ(player->CPS->text, std::to_string(100 * c.checkpoints));
        EXPECT_EQ(prefs().getInt("Checkpoint"), 100 * (c.checkpoints - 1));
        // Runs past the last expected moment, the completion panel at 12 s, so both recorded
        // frames can be compared.
        step(frames(13));
        EXPECT_NEAR(at("loading") - tf, frames(7), 1);
        EXPECT_NEAR(at("complete") - tf, frames(12), 1);
        EXPECT_FALSE(shown(g.panels[7]));
        EXPECT_FALSE(shown(g.panels[9]));
        EXPECT_EQ(prefs().getInt("Total_Cash"), 500);
        EXPECT_EQ(prefs().getInt("LevelCash"), 500);
        EXPECT_EQ(player->Comp_Level_Coins->text, "500");
        EXPECT_EQ(player->Coins->text, "500");
        EXPECT_FALSE(Vehicle::active(*engine)->engineOn);
        EXPECT_FALSE(g.gameplayAudios[0].isPlaying());
        // The finish music (a short jingle here) is never stopped by the finish.
        EXPECT_EQ(g.gameplayAudios[17].timesStarted(), finishStarts);
        Autopilot::of(*engine).disengage();
    }
}

TEST_F(Route, ACheckpointPaysOnceWithItsTwoLooks) {
    drive(3);
    gamePlay& g = *gp;
    SceneObject& cp = volume("Checkpoint0");
    SceneObject& cp2 = volume("Checkpoint1");
    // A leftover value that the first checkpoint must overwrite: the pref gets the score from
    // before the 100 are added, so 0 and then 100, while the display shows 100 and then 200.
    prefs().setInt("Checkpoint", 7);
    enter(cp);
    EXPECT_TRUE(g.gameplayAudios[13].isPlaying());
    EXPECT_FALSE(cp.get<BoxCollider>()->enabled()) << "it cannot be met again";
    EXPECT_FALSE(cp.child(0)->activeSelf());
    EXPECT_TRUE(cp.child(1)->activeSelf());
    EXPECT_TRUE(shown(cp));
    // Stops one frame short of 2 s; the next single step is the one that must hide the checkpoint
    // and pay.
    step(frames(2) - 1);
    EXPECT_TRUE(shown(cp));
    EXPECT_EQ(player->CPS->text, "0");
    step();
    EXPECT_FALSE(shown(cp));
    EXPECT_EQ(prefs().getInt("Checkpoint"), 0);
    EXPECT_EQ(player->CPS->text, "100");
    step(frames(1));
    EXPECT_FALSE(g.gameplayAudios[13].isPlaying());
    enter(cp2);
    step(frames(2));
    EXPECT_EQ(player->CPS->text, "200");
    EXPECT_EQ(prefs().getInt("Checkpoint"), 100);
}

TEST_F(Route, AFailShowsTheFailPanelFiveSecondsAfterEachEntry) {
    drive(1);
    gamePlay& g = *gp;
    SceneObject& fail = volume("Fail0Right");
    enter(fail);
    EXPECT_TRUE(shown(g.panels[7]));
    EXPECT_FALSE(Vehicle::active(*engine)->engineOn);
    EXPECT_TRUE(shown(*g.uiButtons)) << "the controls are left as they are";
    step(frames(2));
    enter(fail);  // a second entry starts a second fail
    // 120 and 179 frames make 299, one short of the first entry's 5 s. The second entry came at 2
    // s, so its panel is due at 7 s.
    step(frames(3) - 1);
    EXPECT_FALSE(shown(g.panels[2]));
    step();
    EXPECT_TRUE(shown(g.panels[2]));
    EXPECT_TRUE(shown(fail)) << "a fail volume stays";
    // Hidden by hand, since the second fail could not be seen on a panel that is still open.
    g.panels[2].setActive(false);
    step(frames(2));
    EXPECT_TRUE(shown(g.panels[2])) << "the second entry shows it again";
    EXPECT_TRUE(shown(g.panels[7]));
}

TEST_F(Route, TheAutopilotMeetsAFailVolumeWhenTheBusLeavesTheRoad) {
    drive(0);
    // Steered off to the right by hand.
    Vehicle& v = *Vehicle::active(*engine);
    int shownAt = -1;
    // Throttle and steering are set again before every frame, and the loop ends as soon as the
    // fail panel shows or after 30 s.
    for (int n = 0; n < frames(30) && shownAt < 0; ++n) {
        v.setThrottle(0.6f);
        v.setSteer(0.5f);
        step();
        if (shown(gp->panels[2])) shownAt = n;
    }
    EXPECT_GE(shownAt, 0) << "the fail panel came up";
    EXPECT_FALSE(v.engineOn);
}

TEST_F(Route, TagsOutsideTheirLevelsAndUnknownTagsChangeNothing) {
    struct Case {
        int level;
        const char* tag;
    };
    // The tags that work at some levels are tried at others, such as "gate" away from levels 0 and
    // 2. "pick" differs from the working "Pick" only in its first letter, so tags must match by
    // case.
    const Case cases[] = {{1, "Pick2"},    {2, "pat"},     {3, "gate2"}, {4, "Pick2"},
                          {1, "gate"},     {3, "gate"},    {4, "gate"},  {0, "pick"},
                          {0, "Complete"}, {2, "Untagged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at level " + std::to_string(c.level));
        drive(c.level);
        // A loose object carries the tag, so the level's own volumes stay untouched and only the
        // tag can cause a change.
        SceneObject& o = engine->createObject("Probe");
        o.setTag(c.tag);
        auto& box = o.add<BoxCollider>();
        box.isTrigger = true;
        // Writes one character for each object outside the traffic, then one for each gate and
        // bird. Equal strings mean that nothing was switched, created or removed in between.
        auto snapshot = [&] {
            std::string s;
            // The street's life goes on (lights change, cars brake): only the rest counts.
            engine->forEachObject([&](SceneObject& x) {
                if (x.path().find("/Traffic/") == std::string::npos)
                    s += x.activeInHierarchy() ? '1' : '0';
            });
            for (int i = 0; i < gp->T_gates.size(); ++i)
                s += anim(gp->T_gates[i]).getBool("gate") ? 'g' : '-';
            for (int i = 0; i < 6; ++i) s += sent(gp->parrots[i]) ? 'p' : '-';
            return s;
        };
        // Taken after the probe was created, so the probe counts in both snapshots.
        std::string before = snapshot();
        LogCapture log;
        player->onTriggerEnter(box);
        // Eight seconds is longer than the 5 s of a fail and the 7 s before the pay, so a delayed
        // effect of either kind would have shown.
        step(frames(8));
        // The level's own volumes aside, nothing changed.
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(player->cpScori, 0);
    }
}

TEST_F(Route, GatesAndBirdsOfTheirLevels) {
    drive(0);
    enter(volume("Volume_gate"));
    EXPECT_TRUE(anim(gp->T_gates[0]).getBool("gate"));
    EXPECT_FALSE(anim(gp->T_gates[1]).getBool("gate"));
    enter(volume("Volume_gate2"));
    EXPECT_TRUE(anim(gp->T_gates[1]).getBool("gate"));
    enter(volume("Volume_pat"));
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(sent(gp->parrots[i])) << "bird " << i;
    Vec3 before = gp->parrots[0].position();
    // The distance is measured over two seconds, since an enabled mover alone does not prove that
    // the bird moves.
    step(frames(2));
    EXPECT_GT((gp->parrots[0].position() - before).length(), 5) << "the birds fly off";
    EXPECT_TRUE(volume("Volume_pat").activeSelf()) << "the volume stays";
    // The arm lifts.
    EXPECT_GT(std::abs(gp->T_gates[0].findPath("Barrier/Arm")->localRotation().toEuler().z), 60);

    // Loads another level and replaces gp, so the gates and arrows below are those of level 2.
    drive(2);
    EXPECT_TRUE(shown(gp->D_arrows[7]));
    enter(volume("Volume_gate"));
    EXPECT_FALSE(shown(gp->D_arrows[7]));
    EXPECT_TRUE(shown(gp->D_arrows[8]));
    EXPECT_TRUE(anim(gp->T_gates[3]).getBool("gate"));
}

TEST_F(Route, ASecondFinishAddsFiveHundredMore) {
    drive(4);
    // The two keys are treated differently: the total grows from 500 to 1000, while the 123 in
    // LevelCash is replaced by 500.
    prefs().setInt("Total_Cash", 500);
    prefs().setInt("LevelCash", 123);
    AudioSource& radio = *player->music->audioSource;
    radio.play();
    enter(volume("Finish"));
    EXPECT_EQ(prefs().getInt("Levels4"), 1);
    // One frame before the pay the radio must still play; the next step pauses it and pays
    // together.
    step(frames(7) - 1);
    EXPECT_TRUE(radio.isPlaying());
    step();
    EXPECT_TRUE(radio.isPaused()) << "the radio goes quiet with the pay";
    EXPECT_EQ(prefs().getInt("Total_Cash"), 1000);
    EXPECT_EQ(prefs().getInt("LevelCash"), 500);
    // This label shows the whole balance, not the 500 earned by the level.
    EXPECT_EQ(player->Comp_Level_Coins->text, "1000");
}

TEST_F(Route, LeavingWithinTheFinishWaitKeepsTheMarkButPaysNothing) {
    drive(0);
    enter(volume("Finish"));
    step(frames(1));
    gp->home();  // the menu loads 6 s after the finish, before the pay at 7 s
    // home() takes 5 s to load the menu, and the two extra frames carry the run past that load.
    step(frames(5) + 2);
    EXPECT_EQ(prefs().getInt("Levels0"), 1);
    EXPECT_FALSE(prefs().has("Total_Cash"));
}

TEST_F(Route, AMissingEntryEndsTheSequenceWithOneLineNamingIt) {
    drive(0);
    // Emptied after drive(), so the level loads normally and the gap is met only when the stop
    // reaches for arrow 1.
    gp->D_arrows.clear();
    LogCapture log;
    SceneObject& stop = volume("Stop_Pick2");
    enter(stop);
    // Fatal on purpose: the checks below read the first line, which must exist.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("routeEvent"), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("gamePlay.D_arrows[1]"), std::string::npos)
        << log.lines()[0].text;
    // The steps before stay done: the bus was placed; the hold did not happen.
    Vec3 d = bus().position() - gp->pickPositions[1].position();
    // Much tighter than in the driven test, because no frame has run since the bus was placed.
    EXPECT_LT(std::hypot(d.x, d.z), 0.01f);
    EXPECT_TRUE(shown(*gp->uiButtons));
}

TEST_F(Route, LeavingMidStopLeavesNothingRunningAndTheNextLoadStartsClean) {
    for (const char* how : {"home", "restart"}) {
        SCOPED_TRACE(how);
        drive(1);
        LogCapture log;
        enter(volume("Stop_Pick"));
        // After 12 s rider 13 has been walking since 7 s, while rider 11 is not due until 27.5 s,
        // so the stop is left with its sequence still waiting.
        step(frames(12));
        ASSERT_TRUE(sent(gp->pickPersons[13]));
        EXPECT_GT(player->runningSequences(), 0);
        if (std::string(how) == "home")
            gp->home();
        else
            gp->gameRestart();
        // Both ways out load after 5 s; the extra frames give a sequence that had survived the
        // load a chance to log something.
        step(frames(5) + 3);
        for (auto& l : log.lines()) EXPECT_LT(int(l.level), int(LogLevel::Warn)) << l.text;
        if (std::string(how) == "home") {
            EXPECT_EQ(engine->scenes().activeScene(), "MainMenu");
            EXPECT_EQ(engine->findComponent<Player>(), nullptr);
            continue;
        }
        // The controller is looked up again because gp belongs to the scene that was left; below,
        // gp is compared only as an address.
        gamePlay* fresh = engine->findComponent<gamePlay>();
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(fresh, gp);
        Player* p = fresh->players[0].get<Player>();
        EXPECT_EQ(p->runningSequences(), 0);
        EXPECT_EQ(p->cpScori, 0);
        EXPECT_FALSE(sent(fresh->pickPersons[13]));
        EXPECT_TRUE(fresh->pickPersons[13].activeInHierarchy());
        EXPECT_FALSE(fresh->rccCamera->activeSelf()) << "the new level starts with its intro";
        EXPECT_FLOAT_EQ(fresh->players[0].get<Rigidbody>()->drag, 0.01f);
    }
}

TEST_F(Route, TheControllersOwnDropOffSendsTheTenAndLeavesTheRestAsItIs) {
    drive(2);
    gamePlay& g = *gp;
    int sounds = g.gameplayAudios[18].timesStarted();
    // Starts the controller's own sequence directly, with no "Drop" volume and no Player involved.
    g.startSequence("dropP", g.dropP());
    step(frames(2));
    EXPECT_TRUE(anim(g.openDoors[0]).getBool("DoorOpen"));
    EXPECT_FALSE(anim(g.closeDoors[0]).getBool("DoorClose"));
    EXPECT_EQ(g.gameplayAudios[18].timesStarted(), sounds) << "no door sound";
    // From here the moments match dropStop(): passenger 0 at 2.5 s, passenger 1 not before 3.5 s,
    // and passenger 9 at 9.5 s, 7 s later.
    step(frames(0.5));
    EXPECT_TRUE(sent(g.dropPassengers[0]));
    EXPECT_FALSE(sent(g.dropPassengers[1]));
    step(frames(7));
    EXPECT_TRUE(sent(g.dropPassengers[9]));
    // Brings the total to 20.5 s, by which time the sequence must have ended by itself.
    step(frames(11));
    EXPECT_EQ(g.runningSequences(), 0);
    EXPECT_TRUE(anim(g.openDoors[0]).getBool("DoorOpen")) << "the doors stay open";
    EXPECT_TRUE(shown(*g.uiButtons));
}

}  // namespace
}  // namespace wf
