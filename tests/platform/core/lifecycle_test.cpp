// The behaviour lifecycle order, activation through the tree, and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {
namespace {

std::vector<std::string>* journal = nullptr;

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
        victim = nullptr;
    }
    static void describe(Describe<Killer>&) {}
};

struct Thrower : Behaviour {
    static constexpr const char* kTypeName = "Thrower";
    void update() override { throw std::runtime_error("bad update"); }
    static void describe(Describe<Thrower>&) {}
};

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    Probe& probe(SceneObject& o, std::string id) {
        // The id must be known before awake, which runs inside add().
        pendingId = std::move(id);
        auto& p = o.add<NamedProbe>();
        return p;
    }
    struct NamedProbe : Probe {
        static constexpr const char* kTypeName = "NamedProbe";
        NamedProbe() { id = pendingId; }
        static void describe(Describe<NamedProbe>& d) { d.base<Probe>(); }
    };
    static inline std::string pendingId;
    std::vector<std::string> log;
    Engine engine;
};

TEST_F(Lifecycle, OrderOfOneFrame) {
    auto& o = engine.createObject("A");
    probe(o, "a");
    engine.frame();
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
    log.clear();
    root.setActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"root.onDisable", "a.onDisable", "a1.onDisable"}));
    EXPECT_FALSE(a1.activeInHierarchy());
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
    EXPECT_EQ(log, (std::vector<std::string>{"a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST_F(Lifecycle, DestroyDisablesAtOnceAndFreesAtFrameEnd) {
    auto& k = engine.createObject("K").add<Killer>();
    auto& v = engine.createObject("V");
    auto& child = v.addChild("C");
    probe(v, "v");
    probe(child, "c");
    Ref<SceneObject> ref(&v);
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
    engine.setApplicationPaused(true);
    engine.setApplicationPaused(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a.pause", "a.resume"}));
}

TEST_F(Lifecycle, AnExceptionInAHookIsOneErrorLineAndTheFrameGoesOn) {
    LogCapture capture;
    engine.createObject("T").add<Thrower>();
    auto& o = engine.createObject("A");
    probe(o, "a");
    log.clear();
    engine.frame();
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("Thrower.update on /T failed: bad update"));
    EXPECT_NE(std::find(log.begin(), log.end(), "a.update"), log.end());
}

TEST(Transform, WorldAndLocalAgree) {
    Engine e;
    auto& p = e.createObject("P");
    p.setLocalPosition({10, 0, 0});
    p.setLocalRotation(Quat::euler({0, 90, 0}));
    p.setLocalScale({2, 2, 2});
    auto& c = p.addChild("C");
    c.setLocalPosition({0, 0, 1});
    EXPECT_TRUE(nearlyEqual(c.position(), {12, 0, 0})) << c.position().x << "," << c.position().z;
    c.setPosition({0, 5, 0});
    EXPECT_TRUE(nearlyEqual(c.position(), {0, 5, 0}));
    c.setRotation(Quat::euler({0, 45, 0}));
    EXPECT_TRUE(nearlyEqual(c.rotation(), Quat::euler({0, 45, 0})));
    EXPECT_TRUE(nearlyEqual(c.localRotation(), Quat::euler({0, -45, 0})));
    EXPECT_EQ(c.path(), "/P/C");
    EXPECT_EQ(e.find("/P/C"), &c);
    EXPECT_EQ(e.find("/P/X"), nullptr);
    EXPECT_EQ(e.find("P/C"), nullptr);
}

TEST(Transform, EulerRoundTrip) {
    for (Vec3 d : {Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{-45, 170, 5}, Vec3{80, -90, 0}}) {
        Quat q = Quat::euler(d);
        EXPECT_TRUE(nearlyEqual(Quat::euler(q.toEuler()), q)) << d.x << " " << d.y << " " << d.z;
    }
}

}  // namespace
}  // namespace wf
