// Lifecycle rules at their edges: a delayed call of an owner destroyed earlier in the frame,
// tree edits while a subtree is being destroyed, and flushes or frames from inside a frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/contract.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {
namespace {

// Counts its delayed calls, where the test can read them after the object is gone.
struct Pinger : Behaviour {
    static constexpr const char* kTypeName = "Pinger";
    int pings = 0;
    int* tally = nullptr;
    void ping() {
        ++pings;
        if (tally) ++*tally;
    }
    static void describe(Describe<Pinger>& d) { d.handler("ping", &Pinger::ping); }
};

// Runs a hook's body given by the test.
struct Hooks : Behaviour {
    static constexpr const char* kTypeName = "Hooks";
    std::function<void()> onUpdate, disable, destroy;
    void update() override {
        if (onUpdate) onUpdate();
    }
    void onDisable() override {
        if (disable) disable();
    }
    void onDestroy() override {
        if (destroy) destroy();
    }
    static void describe(Describe<Hooks>&) {}
};

TEST(LifecycleFaults, ADelayedCallOfAnOwnerDestroyedThisFrameDoesNotRun) {
    Engine e;
    auto& killer = e.createObject("Killer").add<Hooks>();
    auto& victim = e.createObject("Victim");
    auto& p = victim.add<Pinger>();
    int tally = 0;
    p.tally = &tally;
    p.invoke("ping", 0);
    p.invokeRepeating("ping", 0, 1.0 / 60);
    // Killer updates before the delayed calls run, in the same frame as they fall due.
    killer.onUpdate = [&] {
        if (e.find("/Victim")) e.destroy(victim);
    };
    e.frame();
    EXPECT_EQ(tally, 0);
    EXPECT_EQ(e.find("/Victim"), nullptr);
    // A call asked of an owner already destroyed is not kept either.
    auto& other = e.createObject("Other").add<Pinger>();
    e.destroy(other.object());
    other.invoke("ping", 0);
    EXPECT_FALSE(e.scheduler().isInvoking(other, "ping"));
    e.flush();
}

TEST(LifecycleFaults, ADelayedCallStillRunsWhenItsOwnerIsOnlyHidden) {
    Engine e;
    auto& p = e.createObject("P").add<Pinger>();
    p.invoke("ping", 0);
    p.object().setActive(false);
    e.frame();
    e.frame();
    EXPECT_EQ(p.pings, 1);
}

TEST(LifecycleFaults, TreeEditsDuringDestructionAreRefused) {
    const struct {
        const char* name;
        bool inOnDestroy;  // else in onDisable
        bool toRoots;      // else under another live object
    } cases[] = {
        {"onDisable, out to the roots", false, true},
        {"onDisable, under a live object", false, false},
        {"onDestroy, out to the roots", true, true},
        {"onDestroy, under a live object", true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        auto& doomed = e.createObject("Doomed");
        auto& kid = doomed.addChild("Kid");
        int kidDestroyed = 0;
        kid.add<Hooks>().destroy = [&] { ++kidDestroyed; };
        auto& keeper = e.createObject("Keeper");
        auto& h = doomed.add<Hooks>();
        auto move = [&] { kid.setParent(c.toRoots ? nullptr : &keeper); };
        if (c.inOnDestroy)
            h.destroy = move;
        else
            h.disable = move;
        ContractCapture contracts;
        e.destroy(doomed);
        e.flush();
        EXPECT_TRUE(contracts.contains("setParent of /Doomed/Kid during its destruction"))
            << (contracts.violations().empty() ? "no violation" : contracts.violations()[0]);
        // The kid went with its parent: onDestroy ran, and nothing named Kid survives.
        EXPECT_EQ(kidDestroyed, 1);
        EXPECT_EQ(e.find("/Kid"), nullptr);
        EXPECT_EQ(e.find("/Keeper/Kid"), nullptr);
        EXPECT_EQ(e.roots().size(), 1u);
        e.clearScene();
        EXPECT_TRUE(e.roots().empty());
    }
}

TEST(LifecycleFaults, MovingIntoADyingObjectIsRefused) {
    Engine e;
    auto& doomed = e.createObject("Doomed");
    auto& stray = e.createObject("Stray");
    doomed.add<Hooks>().disable = [&] { stray.setParent(&doomed); };
    ContractCapture contracts;
    e.destroy(doomed);
    e.flush();
    EXPECT_EQ(contracts.violations().size(), 1u);
    EXPECT_EQ(e.find("/Stray"), &stray);
    EXPECT_TRUE(stray.activeInHierarchy());
}

TEST(LifecycleFaults, FlushOrFrameFromInsideAFrameIsAContractViolation) {
    Engine e;
    auto& h = e.createObject("H").add<Hooks>();
    auto& gone = e.createObject("Gone");
    ContractCapture contracts;
    h.onUpdate = [&] {
        e.destroy(gone);
        e.flush();  // would free what the frame's walks still hold
        e.frame();
        h.onUpdate = nullptr;
    };
    e.frame();
    EXPECT_TRUE(contracts.contains("Engine::flush() called during a frame"));
    EXPECT_TRUE(contracts.contains("Engine::frame() called from inside a frame"));
    EXPECT_EQ(e.clock().frameCount(), 1);
    EXPECT_EQ(e.find("/Gone"), nullptr);  // flushed at the frame's end as usual
    // Between frames a flush is what callers such as the script runner use.
    e.flush();
    EXPECT_EQ(contracts.violations().size(), 2u);
}

TEST(Contracts, TheTestBuildStopsAtAViolation) {
    // This suite runs with contracts on: an uncaught violation would stop it, naming the call.
    EXPECT_TRUE(contractsStop());
    EXPECT_DEATH(
        {
            Engine e;
            auto& h = e.createObject("H").add<Hooks>();
            h.onUpdate = [&] { e.flush(); };
            e.frame();
        },
        "contract violated: Engine::flush\\(\\) called during a frame");
}

}  // namespace
}  // namespace wf
