// The behaviour lifecycle order, activation through the tree, and deferred destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {
namespace {

// Checks which hooks the engine calls on a behaviour and in what order, and how world poses follow
// changes in the object tree. Probe writes each hook it receives to the vector this pointer names;
// the Lifecycle fixture points it at its own log for the length of a test. Tests build a small
// tree, clear the log to drop the setup calls, act, and compare the whole sequence, so an extra
// call fails as well as a missing one. The Transform tests use their own engines and compare poses
// and stamps, the numbers that tell whether an object's world pose has changed.
std::vector<std::string>* journal = nullptr;

// Overrides the per-frame hooks as well as the one-time ones, so the log shows the engine's full
// sequence. A type that overrides fewer would be left out of some passes.
struct Probe : Behaviour {
    static constexpr const char* kTypeName = "Probe";
    std::string id;
    void note(const char* what) {
        if (journal) journal->push_back(id + "." + what);  // the fixture's engine outlives it
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void onApplicationPause(bool p) override { note(p ? "pause" : "resume"); }
    static void describe(Describe<Probe>&) {}
};

struct Killer : Behaviour {
    static constexpr const char* kTypeName = "Killer";
    SceneObject* victim = nullptr;
    void update() override {
        if (victim) engine().destroy(*victim);
        // Cleared after the first use: the object is freed at the end of the frame, and a second
        // update would otherwise pass on a dangling pointer.
        victim = nullptr;
    }
    static void describe(Describe<Killer>&) {}
};

// Stands for a behaviour with a failing hook; the engine has to catch the exception, log it and
// carry on.
struct Thrower : Behaviour {
    static constexpr const char* kTypeName = "Thrower";
    void update() override { throw std::runtime_error("bad update"); }
    static void describe(Describe<Thrower>&) {}
};

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { journal = &log; }
    // The engine is a member and is destroyed after TearDown, so hooks that run while it goes down
    // find a null journal and record nothing.
    void TearDown() override { journal = nullptr; }
    // Hands the id over through pendingId, because add() takes no constructor arguments here. The
    // returned reference is owned by the object it was added to.
    Probe& probe(SceneObject& o, std::string id) {
        // The id must be known before awake, which runs inside add().
        pendingId = std::move(id);
        auto& p = o.add<NamedProbe>();
        return p;
    }
    // Takes its id while being constructed, which is early enough for awake. It overrides no hooks
    // itself, so it also tests that inherited ones are found.
    struct NamedProbe : Probe {
        static constexpr const char* kTypeName = "NamedProbe";
        NamedProbe() { id = pendingId; }
        static void describe(Describe<NamedProbe>& d) { d.base<Probe>(); }
    };
    // Static so that the constructor of NamedProbe can reach it without a fixture. It is copied at
    // once, so the next probe() may overwrite it.
    static inline std::string pendingId;
    std::vector<std::string> log;
    Engine engine;
};

TEST_F(Lifecycle, OrderOfOneFrame) {
    auto& o = engine.createObject("A");
    probe(o, "a");
    engine.frame();
    // awake and onEnable come from add(), before the frame; start comes in the first frame, ahead
    // of its first fixedUpdate. In the second frame just the three per-frame hooks remain.
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.onEnable", "a.start", "a.fixedUpdate",
                                             "a.update", "a.lateUpdate"}));
    log.clear();
    engine.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST_F(Lifecycle, HiddenObjectsAwakeButDoNotEnableOrStart) {
    auto& o = engine.createObject("A");
    o.setActive(false);
    probe(o, "a");
    engine.frame();
    // awake doesn't wait for the object to be shown, but start does: a whole frame passes without
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake"}));
    log.clear();
    o.setActive(true);
    engine.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.onEnable", "a.start", "a.fixedUpdate", "a.update",
                                             "a.lateUpdate"}));
}

TEST_F(Lifecycle, TreeActivationIsPreOrderAndRespectsOwnFlags) {
    auto& root = engine.createObject("Root");
    auto& a = root.addChild("A");
    auto& b = root.addChild("B");
    auto& a1 = a.addChild("A1");
    probe(root, "root");
    probe(a, "a");
    probe(a1, "a1");
    probe(b, "b");
    b.setActive(false);
    // Drops the setup calls, among them the onDisable that b received when its own flag was
    // cleared.
    log.clear();
    root.setActive(false);
    // Parents come before children, and b is absent because it was already hidden and has nothing
    // to leave.
    EXPECT_EQ(log, (std::vector<std::string>{"root.onDisable", "a.onDisable", "a1.onDisable"}));
    EXPECT_FALSE(a1.activeInHierarchy());
    // Hiding an ancestor leaves the child's own flag alone, and that is how showing the root again
    // restores exactly what was visible before.
    EXPECT_TRUE(a1.activeSelf());
    log.clear();
    root.setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"root.onEnable", "a.onEnable", "a1.onEnable"}));
    EXPECT_FALSE(b.activeInHierarchy()) << "its own flag still hides it";
}

TEST_F(Lifecycle, StartRunsOnceEvenAfterReEnabling) {
    auto& o = engine.createObject("A");
    probe(o, "a");
    engine.frame();
    o.setActive(false);
    o.setActive(true);
    log.clear();
    engine.frame();
    // Neither start nor onEnable appears: onEnable ran inside setActive(true), before the log was
    // cleared, and start had its one run in the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST_F(Lifecycle, DestroyDisablesAtOnceAndFreesAtFrameEnd) {
    auto& k = engine.createObject("K").add<Killer>();
    auto& v = engine.createObject("V");
    auto& child = v.addChild("C");
    probe(v, "v");
    probe(child, "c");
    // A Ref can be asked after the object is freed, which the plain reference v can't.
    Ref<SceneObject> ref(&v);
    // Uses up start and the other first-frame calls while Killer has no victim yet, so the next
    // frame shows just the destruction.
    engine.frame();
    log.clear();
    k.victim = &v;
    engine.frame();
    // Killer updates first (created first); the victim is disabled at once, so its update and
    // lateUpdate never run in that frame; onDestroy comes at the end of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"v.fixedUpdate", "c.fixedUpdate", "v.onDisable",
                                             "c.onDisable", "c.onDestroy", "v.onDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.find("/V"), nullptr);
}

TEST_F(Lifecycle, ApplicationPauseReachesActiveBehavioursOnce) {
    auto& o = engine.createObject("A");
    probe(o, "a");
    log.clear();
    engine.setApplicationPaused(true);
    // Repeats the state already set, so no second pause may reach the behaviour.
    engine.setApplicationPaused(true);
    engine.setApplicationPaused(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a.pause", "a.resume"}));
}

TEST_F(Lifecycle, AnExceptionInAHookIsOneErrorLineAndTheFrameGoesOn) {
    LogCapture capture;
    // Created before the probe so that its update throws first; a.update in the log then proves
    // that the pass went on after the failure.
    engine.createObject("T").add<Thrower>();
    auto& o = engine.createObject("A");
    probe(o, "a");
    log.clear();
    engine.frame();
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("Thrower.update on /T failed: bad update"));
    EXPECT_NE(std::find(log.begin(), log.end(), "a.update"), log.end());
}

struct StartOnly : Behaviour {
    static constexpr const char* kTypeName = "StartOnly";
    int starts = 0;
    void start() override { ++starts; }
    static void describe(Describe<StartOnly>&) {}
};

// The hook mask covers the three per-frame passes. start is not part of it, so StartOnly has a
// mask of 0 and still gets its start.
TEST_F(Lifecycle, PassesVisitOnlyTheHooksATypeHas) {
    // Most scene behaviours only start; the per-frame passes leave them out, and a hook that a
    // type inherits from a base between it and Behaviour still runs.
    EXPECT_EQ(typeOf<StartOnly>().hooks, 0u);
    // Probe also overrides awake, onEnable, onApplicationPause and others, yet they set no bits.
    // NamedProbe gets its three bits through its base.
    EXPECT_EQ(typeOf<NamedProbe>().hooks,
              ComponentType::kFixedHook | ComponentType::kUpdateHook | ComponentType::kLateHook);
    auto& o = engine.createObject("O");
    auto& s = o.add<StartOnly>();
    probe(o, "p");
    engine.frame();
    engine.frame();
    EXPECT_EQ(s.starts, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "p.update"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "p.lateUpdate"), 2);
}

TEST(Transform, WorldAndLocalAgree) {
    Engine e;
    auto& p = e.createObject("P");
    p.setLocalPosition({10, 0, 0});
    p.setLocalRotation(Quat::euler({0, 90, 0}));
    p.setLocalScale({2, 2, 2});
    auto& c = p.addChild("C");
    c.setLocalPosition({0, 0, 1});
    // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned 90 degrees about y to (2, 0, 0),
    // then added to the parent's (10, 0, 0).
    EXPECT_TRUE(nearlyEqual(c.position(), {12, 0, 0})) << c.position().x << "," << c.position().z;
    // Setting a world position goes the other way: minus the parent's position is (-10, 5, 0),
    // turned back is (0, 5, -10), and divided by the scale gives a local (0, 2.5, -5).
    c.setPosition({0, 5, 0});
    EXPECT_TRUE(nearlyEqual(c.position(), {0, 5, 0}));
    c.setRotation(Quat::euler({0, 45, 0}));
    EXPECT_TRUE(nearlyEqual(c.rotation(), Quat::euler({0, 45, 0})));
    // The parent already turns by 90, so a world angle of 45 needs 45 - 90 = -45 locally.
    EXPECT_TRUE(nearlyEqual(c.localRotation(), Quat::euler({0, -45, 0})));
    EXPECT_EQ(c.path(), "/P/C");
    EXPECT_EQ(e.find("/P/C"), &c);
    EXPECT_EQ(e.find("/P/X"), nullptr);
    // A path must start with a slash; without it nothing is found, even though the object exists.
    EXPECT_EQ(e.find("P/C"), nullptr);
}

// The world pose worked out from the locals each time, as the tree defines it.
struct Worked {
    Vec3 pos;
    Quat rot;
    Vec3 scale;
};
// Recurses to the root, whose locals are its world pose, and keeps nothing between calls, so it
// can't be stale.
Worked worked(const SceneObject& o) {
    if (!o.parent()) return {o.localPosition(), o.localRotation(), o.localScale()};
    Worked p = worked(*o.parent());
    // Scale first, then rotation, then the parent's position. The test compares results exactly,
    // so regrouping these operations or moving normalized() could change the last bits and fail
    // it.
    return {p.pos + p.rot * (p.scale * o.localPosition()), (p.rot * o.localRotation()).normalized(),
            p.scale * o.localScale()};
}

TEST(Transform, KeptPosesFollowEveryChangeAbove) {
    // Each change comes after the poses below were read (and so kept); the grandchild must see
    // it, bit for bit, and its stamp must move; the other branch keeps its stamp.
    struct Case {
        const char* what;
        // Function pointers can't capture, so the three objects of the case's engine are passed
        // in, whether the change uses them or not.
        void (*change)(SceneObject& root, SceneObject& mid, SceneObject& other);
    };
    const Case cases[] = {
        {"root moves",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             r.setLocalPosition({3, 1, -2});
         }},
        {"root turns",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             r.setLocalRotation(Quat::euler({10, 70, 0}));
         }},
        {"root grows",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             r.setLocalScale({2, 3, 0.5f});
         }},
        {"middle set in world space",
         [](SceneObject&, SceneObject& m, SceneObject&) {
             // World setters write the middle object's locals through the parent's pose, and the
             // leaf has to notice that just as it does a local change.
             m.setPosition({-4, 2, 9});
             m.setRotation(Quat::euler({0, -30, 5}));
         }},
        {"middle moves to the other branch",
         [](SceneObject&, SceneObject& m, SceneObject& o) { m.setParent(&o); }},
        {"middle becomes a root",
         [](SceneObject&, SceneObject& m, SceneObject&) { m.setParent(nullptr); }},
    };
    for (const Case& c : cases) {
        Engine e;
        auto& root = e.createObject("R");
        root.setLocalPosition({1, 0, 0});
        root.setLocalRotation(Quat::euler({0, 30, 0}));
        auto& mid = root.addChild("M");
        mid.setLocalPosition({0, 2, 1});
        mid.setLocalScale({1.5f, 1.5f, 1.5f});
        auto& leaf = mid.addChild("L");
        leaf.setLocalPosition({0.5f, 0, 2});
        leaf.setLocalRotation(Quat::euler({0, 0, 20}));
        auto& other = e.createObject("O");
        other.setLocalPosition({-7, 0, 3});
        auto& otherLeaf = other.addChild("OL");
        otherLeaf.setLocalPosition({1, 1, 1});

        (void)leaf.position();  // kept from here on
        (void)otherLeaf.position();
        // Taken after both poses were read. The second stamp is the control: an engine that
        // dropped all kept poses on any change would still give right positions but would fail on
        // it.
        std::uint64_t before = leaf.transformStamp(), otherBefore = otherLeaf.transformStamp();
        c.change(root, mid, other);
        // Follows the parent links as they are after the change, and works from the locals, so the
        // check holds whether or not setParent() keeps the world pose.
        Worked w = worked(leaf);
        EXPECT_EQ(leaf.position(), w.pos) << c.what;
        EXPECT_EQ(leaf.rotation(), w.rot) << c.what;
        EXPECT_EQ(leaf.lossyScale(), w.scale) << c.what;
        EXPECT_NE(leaf.transformStamp(), before) << c.what;
        EXPECT_EQ(otherLeaf.transformStamp(), otherBefore) << c.what;
    }
}

TEST(Transform, SettingTheSameValueMovesNothing) {
    Engine e;
    auto& p = e.createObject("P");
    p.setLocalPosition({1, 2, 3});
    auto& c = p.addChild("C");
    std::uint64_t stamp = c.transformStamp();
    // These three calls repeat what p already has: the position set above and the default rotation
    // and scale. The setters must compare values, not merely note that they were called.
    p.setLocalPosition({1, 2, 3});
    p.setLocalRotation(Quat{});
    p.setLocalScale({1, 1, 1});
    EXPECT_EQ(c.transformStamp(), stamp);
    p.setLocalPosition({1, 2, 3.5f});
    // The child's own locals were not touched; its stamp moves because its parent's pose did.
    EXPECT_NE(c.transformStamp(), stamp);
    EXPECT_EQ(c.position(), (Vec3{1, 2, 3.5f}));
}

// A cache keyed by an object's address must not take a later object there for the one it saw:
// no two objects, alive together or one after the other, share a stamp.
TEST(Transform, StampsNeverRepeatAcrossObjects) {
    Engine e;
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 50; ++i) {
        auto& o = e.createObject("O");
        auto& c = o.addChild("C");
        EXPECT_TRUE(seen.insert(o.transformStamp()).second);
        EXPECT_TRUE(seen.insert(c.transformStamp()).second);
        // i + 1 keeps the first round from setting the default position again, which would not
        // move the stamp. Each round thus adds three stamps, the child's second one coming from
        // its parent's move.
        o.setLocalPosition({float(i + 1), 0, 0});
        EXPECT_TRUE(seen.insert(c.transformStamp()).second);
        e.destroy(o);
        // Frees the pair now, so the next round's objects may be given the same addresses, which
        // is the case a stamp has to tell apart.
        e.flush();
    }
}

TEST(Transform, EulerRoundTrip) {
    for (Vec3 d : {Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{-45, 170, 5}, Vec3{80, -90, 0}}) {
        Quat q = Quat::euler(d);
        // Compares rotations rather than angles, because different angle triples can describe the
        // same rotation and toEuler() may return another one than d.
        EXPECT_TRUE(nearlyEqual(Quat::euler(q.toEuler()), q)) << d.x << " " << d.y << " " << d.z;
    }
}

}  // namespace
}  // namespace wf
