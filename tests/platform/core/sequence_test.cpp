// Sequences, delayed calls and the clock as the game sees them, frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {
namespace {

// A behaviour whose sequence is given by the test.
struct Runner : Behaviour {
    static constexpr const char* kTypeName = "Runner";
    std::vector<std::string> steps;
    int pings = 0;
    void ping() { ++pings; }
    // The name given here is what invoke("ping", ...) looks up, so a handler left out of describe
    // can't be called by name.
    static void describe(Describe<Runner>& d) { d.handler("ping", &Runner::ping); }
};

// Member order matters: obj and r are references to things the engine makes, so engine has to be
// constructed before them. After engine.destroy(obj) both references must be treated as dead once
// further frames have run.
struct Fixture {
    Engine engine;
    SceneObject& obj = engine.createObject("Holder");
    Runner& r = obj.add<Runner>();

    // Frames until `r.steps` has `n` entries (or a limit); returns the frames stepped.
    int framesUntil(size_t n, int limit = 10000) {
        // The frame is stepped before the size is checked, so the result is at least 1 even when
        // the entries are already there. A result of -1 means that `limit` frames passed without
        // reaching `n`.
        for (int f = 1; f <= limit; ++f) {
            engine.frame();
            if (r.steps.size() >= n) return f;
        }
        return -1;
    }
};

struct WaitCase {
    const char* name;
    double timeScale;
    // A factory rather than a ready Sequence, so that each case builds its coroutine on the Runner
    // of its own fresh Fixture.
    std::function<Sequence(Runner&)> body;
    int expectFrames;  // frames after the start until the step after the wait runs; -1 never
};

// The entry before the wait is pushed when the sequence starts and the one after it on resuming,
// so a size of 2 in `steps` marks the frame of the resume.
Sequence gameWait(Runner& r, double s) {
    r.steps.push_back("before");
    co_await wait(s);
    r.steps.push_back("after");
}
Sequence realWait(Runner& r, double s) {
    r.steps.push_back("before");
    co_await waitReal(s);
    r.steps.push_back("after");
}
Sequence frameWait(Runner& r) {
    r.steps.push_back("before");
    co_await nextFrame();
    r.steps.push_back("after");
}

TEST(Sequence, WaitsResumeOnTheRightFrame) {
    // Expected frames are seconds times 60 divided by the time scale for game waits: 0.9 s gives
    // 54, and 0.25 s at scale 0.5 gives 15 / 0.5 = 30. Real waits leave the scale out of it. Waits
    // shorter than a frame, zero included, round up to one frame.
    const WaitCase cases[] = {
        {"game 0.25 s at 60 fps is exactly 15 frames", 1.0,
         [](Runner& r) { return gameWait(r, 0.25); }, 15},
        {"game 1 s", 1.0, [](Runner& r) { return gameWait(r, 1.0); }, 60},
        {"game 0.9 s (intro fade)", 1.0, [](Runner& r) { return gameWait(r, 0.9); }, 54},
        {"game 29.8 s sum of steps", 1.0, [](Runner& r) { return gameWait(r, 29.8); }, 1788},
        {"game wait at half speed takes twice the frames", 0.5,
         [](Runner& r) { return gameWait(r, 0.25); }, 30},
        {"game wait does not advance at time scale 0", 0.0,
         [](Runner& r) { return gameWait(r, 0.25); }, -1},
        {"real wait runs at time scale 0", 0.0, [](Runner& r) { return realWait(r, 0.25); }, 15},
        {"real wait ignores half speed", 0.5, [](Runner& r) { return realWait(r, 0.25); }, 15},
        {"wait(0) resumes next frame", 1.0, [](Runner& r) { return gameWait(r, 0); }, 1},
        {"wait(0) resumes next frame even at scale 0", 0.0,
         [](Runner& r) { return gameWait(r, 0); }, 1},
        {"nextFrame resumes next frame", 1.0, [](Runner& r) { return frameWait(r); }, 1},
        {"tiny wait still takes a frame", 1.0, [](Runner& r) { return gameWait(r, 1e-9); }, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.engine.frame();  // a scene that has run a while
        // The scale is set before the sequence starts, so the whole wait runs under it.
        f.engine.clock().setTimeScale(c.timeScale);
        f.r.startSequence("s", c.body(f.r));
        ASSERT_EQ(f.r.steps.size(), 1u) << "the first step runs inside startSequence";
        // The limit of 4000 lies well above the longest case, 1788 frames, so -1 here means the
        // wait made no visible progress rather than that the test gave up early.
        EXPECT_EQ(f.framesUntil(2, 4000), c.expectFrames);
    }
}

struct Starter : Behaviour {
    static constexpr const char* kTypeName = "Starter";
    // Frame numbers at which the body went on after its wait; a single entry also shows that it
    // was started once.
    std::vector<long long> resumedAt;
    bool begun = false;
    Sequence body() {
        co_await wait(0.25);
        resumedAt.push_back(engine().clock().frameCount());
    }
    void update() override {
        // update() runs again on later frames, and without this flag each run would start another
        // sequence.
        if (!begun) {
            begun = true;
            startSequence("body", body());
        }
    }
    static void describe(Describe<Starter>&) {}
};

TEST(Sequence, StartedDuringAFrameResumesAfterItsWaitCountedFromThatFrame) {
    // A sequence started from update() (mid-frame) waits from that frame's time.
    Engine e;
    auto& s = e.createObject("S").add<Starter>();
    e.frame();  // frame 1 starts it
    // Started in frame 1 and due 0.25 s = 15 frames later, the body resumes in frame 16. Twenty
    // more frames reach frame 21, which leaves room to notice a late resume.
    for (int i = 0; i < 20; ++i) e.frame();
    ASSERT_EQ(s.resumedAt.size(), 1u);
    EXPECT_EQ(s.resumedAt[0], 16);
}

// At scale 1 the entries appear at the start, after 60 frames and after 120 frames. The tests
// below pick their frame counts from this.
Sequence twoSteps(Runner& r) {
    r.steps.push_back("one");
    co_await wait(1);
    r.steps.push_back("two");
    co_await wait(1);
    r.steps.push_back("three");
}

struct EndCase {
    const char* name;
    std::function<void(Fixture&)> end;
};

// Each case brings the sequence to its second wait, ends it in a different way, and then runs far
// past the moment when "three" would have been due.
TEST(Sequence, EndsWithItsOwner) {
    const EndCase cases[] = {
        {"behaviour disabled", [](Fixture& f) { f.r.setEnabled(false); }},
        {"object hidden", [](Fixture& f) { f.obj.setActive(false); }},
        {"parent hidden",
         [](Fixture& f) {
             auto& p = f.engine.createObject("Parent");
             // Only the parent is hidden, so this case shows that a sequence depends on its owner
             // being active through the hierarchy, not just on the object's own flag.
             f.obj.setParent(&p);
             p.setActive(false);
         }},
        {"object destroyed", [](Fixture& f) { f.engine.destroy(f.obj); }},
        {"stopAllSequences", [](Fixture& f) { f.r.stopAllSequences(); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::vector<std::string>* steps = &f.r.steps;
        f.r.startSequence("s", twoSteps(f.r));
        for (int i = 0; i < 60; ++i) f.engine.frame();
        ASSERT_EQ(steps->size(), 2u);
        c.end(f);
        // Checked before another frame runs: the scheduler has to drop the sequence during the
        // call itself, not at the next step.
        EXPECT_EQ(f.engine.scheduler().count(), 0);
        // Read now, because after a destroy the following frames may free the object, and then
        // neither f.obj nor f.r can be asked.
        bool destroyed = f.obj.destroyed();
        for (int i = 0; i < 200; ++i) f.engine.frame();
        if (!destroyed) {
            EXPECT_EQ(f.r.steps, (std::vector<std::string>{"one", "two"}));
            // Showing it again does not bring the sequence back.
            f.obj.setActive(true);
            f.r.setEnabled(true);
            for (int i = 0; i < 100; ++i) f.engine.frame();
            EXPECT_EQ(f.r.steps.size(), 2u);
        }
    }
}

// Fails 0.5 s in, at frame 30, while the sequence started next to it is still in its first wait.
// The push after the throw is there to show that nothing of the body runs once it has thrown.
Sequence failing(Runner& r) {
    r.steps.push_back("done before");
    co_await wait(0.5);
    r.steps.push_back("step that fails");
    throw std::runtime_error("no such panel");
    r.steps.push_back("never");
}

TEST(Sequence, AnExceptionEndsThatSequenceOnlyAndIsLogged) {
    Fixture f;
    LogCapture log;
    f.r.startSequence("failing", failing(f.r));
    f.r.startSequence("other", twoSteps(f.r));
    for (int i = 0; i < 200; ++i) f.engine.frame();
    // The order follows from the due frames: both first steps at the start, the failure at frame
    // 30, then "two" at 60 and "three" at 120, so the neighbour goes on undisturbed.
    EXPECT_EQ(f.r.steps,
              (std::vector<std::string>{"done before", "one", "step that fails", "two", "three"}));
    EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    EXPECT_TRUE(log.contains("sequence 'failing' of Runner on /Holder stopped: no such panel"))
        << log.dump();
}

TEST(Sequence, AnExceptionInTheFirstStepIsCaughtToo) {
    Fixture f;
    LogCapture log;
    auto body = [](Runner& r) -> Sequence {
        r.steps.push_back("x");
        throw std::runtime_error("boom");
        // Never reached, but it makes the lambda a coroutine. Without it this would be a plain
        // function that throws while the argument of startSequence is being evaluated, outside the
        // code under test.
        co_return;
    };
    f.r.startSequence("first", body(f.r));
    EXPECT_EQ(f.engine.scheduler().count(), 0);
    EXPECT_TRUE(log.contains("boom"));
}

TEST(Sequence, StopAllFromInsideItsOwnStepEndsItAfterThatStep) {
    Fixture f;
    // Stopping does not cut off code that is already running: the step goes on to its next
    // co_await and is not resumed from there. The sequence "t", suspended in its wait at that
    // moment, ends too, which is why "two" is missing below.
    auto body = [](Runner& r) -> Sequence {
        co_await nextFrame();
        r.steps.push_back("a");
        r.stopAllSequences();
        r.steps.push_back("rest of the step");
        co_await nextFrame();
        r.steps.push_back("never");
    };
    f.r.startSequence("s", body(f.r));
    f.r.startSequence("t", twoSteps(f.r));
    for (int i = 0; i < 200; ++i) f.engine.frame();
    EXPECT_EQ(f.r.steps, (std::vector<std::string>{"one", "a", "rest of the step"}));
}

TEST(Sequence, ANotActiveOwnerStartsNothing) {
    Fixture f;
    LogCapture log;
    f.obj.setActive(false);
    // The returned id 0 stands for "not started". The empty `steps` also shows that calling
    // twoSteps() runs nothing of its body by itself.
    EXPECT_EQ(f.r.startSequence("s", twoSteps(f.r)), 0u);
    EXPECT_TRUE(f.r.steps.empty());
    EXPECT_TRUE(log.contains("not started"));
}

TEST(Sequence, WaitUntilChecksEachFrameFromTheNext) {
    Fixture f;
    bool flag = true;
    // The flag comes in as a reference parameter, not as a capture, because a coroutine does not
    // keep its lambda's captures alive: the lambda object may be gone by the time the body
    // resumes.
    auto body = [](Runner& r, bool& flag) -> Sequence {
        co_await waitUntil([&] { return flag; });
        r.steps.push_back("after");
    };
    f.r.startSequence("s", body(f.r, flag));
    EXPECT_TRUE(f.r.steps.empty()) << "a true condition still waits for the next frame";
    f.engine.frame();
    EXPECT_EQ(f.r.steps.size(), 1u);
}

TEST(Sequence, TenThousandWaitingSequencesAllResumeOnTime) {
    Fixture f;
    int resumed = 0;
    auto body = [](int& n, double s) -> Sequence {
        co_await wait(s);
        ++n;
    };
    // The waits cycle through 1, 1.25, 1.5 and 1.75 s, so the sequences come due in four groups
    // and the last one at 1.75 * 60 = 105 frames.
    for (int i = 0; i < 10000; ++i) f.r.startSequence("s", body(resumed, 1 + (i % 4) * 0.25));
    int frames = 0;
    // The cap of 200 frames turns a sequence that is never resumed into a failed check instead of
    // an endless loop.
    while (resumed < 10000 && frames < 200) {
        f.engine.frame();
        ++frames;
    }
    EXPECT_EQ(resumed, 10000);
    EXPECT_EQ(frames, 105);  // 1.75 s
}

TEST(Invoke, RunsOnceInGameTimeAndCancelStopsIt) {
    Fixture f;
    f.r.invoke("ping", 0.5);
    // 0.5 s is 30 frames, so after 29 the call is still pending and the next frame runs it.
    for (int i = 0; i < 29; ++i) f.engine.frame();
    EXPECT_EQ(f.r.pings, 0);
    f.engine.frame();
    EXPECT_EQ(f.r.pings, 1);
    for (int i = 0; i < 100; ++i) f.engine.frame();
    EXPECT_EQ(f.r.pings, 1) << "a delayed call runs once";

    f.r.invoke("ping", 0.5);
    EXPECT_TRUE(f.r.isInvoking("ping"));
    f.engine.clock().setTimeScale(0);
    for (int i = 0; i < 100; ++i) f.engine.frame();
    EXPECT_EQ(f.r.pings, 1) << "game time stands still";
    f.r.cancelInvoke("ping");
    EXPECT_FALSE(f.r.isInvoking("ping"));
    // With the clock moving again, a call that had survived cancelInvoke would run within 30 of
    // these frames.
    f.engine.clock().setTimeScale(1);
    for (int i = 0; i < 100; ++i) f.engine.frame();
    EXPECT_EQ(f.r.pings, 1);
}

TEST(Invoke, RepeatingAndCancelAllAndDestroy) {
    Fixture f;
    f.r.invokeRepeating("ping", 0, 0.5);
    // 61 frames go one past the 1 s mark, and the next call would only be due at 1.5 s.
    for (int i = 0; i < 61; ++i) f.engine.frame();
    EXPECT_EQ(f.r.pings, 3);  // at 1/60 s, 0.5 s and 1 s
    f.r.cancelInvoke();
    for (int i = 0; i < 61; ++i) f.engine.frame();
    EXPECT_EQ(f.r.pings, 3);

    Fixture g;
    g.r.invoke("ping", 0.1);
    g.engine.destroy(g.obj);
    // The call was due after 6 frames, well inside these 61, so a call still pending would be made
    // on a destroyed object.
    for (int i = 0; i < 61; ++i) g.engine.frame();  // must not touch the freed behaviour
    SUCCEED();
}

TEST(Invoke, AnUndeclaredHandlerIsAnErrorLine) {
    Fixture f;
    LogCapture log;
    // The name is checked at the time of the call, so the error appears at once and nothing is
    // left pending.
    f.r.invoke("nope", 0.1);
    EXPECT_TRUE(log.contains("Runner has no handler 'nope'"));
    EXPECT_FALSE(f.r.isInvoking("nope"));
}

TEST(Clock, TicksAndScale) {
    GameClock c;
    for (int i = 0; i < 15; ++i) c.advanceFrame();
    EXPECT_EQ(c.gameTicks(), secondsToTicks(0.25));
    EXPECT_DOUBLE_EQ(c.time(), 0.25);
    // A negative scale is clamped to 0. The next frame then adds to real time, now 16 frames, but
    // leaves game time at 0.25 s.
    c.setTimeScale(-3);
    EXPECT_EQ(c.timeScale(), 0);
    c.advanceFrame();
    EXPECT_DOUBLE_EQ(c.time(), 0.25);
    EXPECT_DOUBLE_EQ(c.realTime(), 16.0 / 60.0);
    EXPECT_EQ(c.deltaTime(), 0);
}

TEST(Clock, FixedStepsFollowGameTime) {
    GameClock c;
    std::vector<int> steps;
    // One fixed step is due per 1/60 s of game time, and fractions carry over. Counted in such
    // steps, game time after each frame is 1, 2, 2, 2.5, 3, 3.5, 4 and 6, so the whole steps taken
    // are 1, 1, 0, 0, 1, 0, 1 and 2.
    for (double scale : {1.0, 1.0, 0.0, 0.5, 0.5, 0.5, 0.5, 2.0}) {
        c.setTimeScale(scale);
        c.advanceFrame();
        steps.push_back(c.takeFixedSteps());
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 0, 0, 1, 0, 1, 2}));
}

}  // namespace
}  // namespace wf
