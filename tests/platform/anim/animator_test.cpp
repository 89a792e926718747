// Animator: parameters, transitions on their conditions, keyframe sampling on named children.
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/anim_track.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {
namespace {

// Runs an Animator through whole engine frames and checks the state it reaches and the pose it
// gives an object or its named child. Tracks on one object that share a clip name form one clip,
// and a state plays the clip of its own name. Keys are one flat list, a time in seconds and then
// that key's values: {0, 0, 0, 0, 2, 0, 3, 0} is y = 0 at 0 s and y = 3 at 2 s. Tests set
// parameters between frames, and the next frame acts on them. A frame is 1/60 s, so frame counts
// stand for clip time.
AnimTrack& track(SceneObject& o, const char* clip, const char* target, const char* property,
                 std::vector<float> keys) {
    auto& t = o.add<AnimTrack>();
    t.clip = clip;
    t.target = target;
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

void frames(Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame();
}

// A gate that rises 3 m over 2 s when "gate" is set, and stays up.
struct Gate {
    // The engine must stay the first member: root and bar are created from it in their own
    // initializers, which run in declaration order.
    Engine e;
    SceneObject& root = e.createObject("Gate");
    SceneObject& bar = root.addChild("Bar");
    Animator* anim = nullptr;
    Gate() {
        track(root, "Rise", "Bar", "position", {0, 0, 0, 0, 2, 0, 3, 0});
        anim = &root.add<Animator>();
        anim->defaultState = "Down";
        anim->transitions = {"Down -> Rise: gate"};
    }
};

TEST(AnimAnimator, GateRisesWhenItsBoolIsSetAndHoldsTheLastFrame) {
    Gate g;
    frames(g.e, 30);
    EXPECT_EQ(g.anim->state(), "Down");
    EXPECT_EQ(g.bar.localPosition(), (Vec3{0, 0, 0}));
    g.anim->setBool("gate", true);
    frames(g.e, 1);  // the switch frame shows the clip's first key
    EXPECT_EQ(g.anim->state(), "Rise");
    frames(g.e, 60);
    // 60 frames after the switch frame are 1 s, half way between the keys at 0 s and 2 s, so y is
    // 3 * 1/2 = 1.5.
    EXPECT_NEAR(g.bar.localPosition().y, 1.5f, 1e-3);
    frames(g.e, 120);
    // 3 s have now passed in a 2 s clip; the time lies past the last key, whose value stays.
    EXPECT_NEAR(g.bar.localPosition().y, 3.0f, 1e-5);
    EXPECT_TRUE(g.anim->clipFinished());
}

struct TransitionCase {
    const char* name;
    std::vector<std::string> transitions;
    // A plain function pointer, so the lambdas in the table can't capture and reach the animator
    // through the argument.
    void (*set)(Animator&);
    std::string expectState;
};

TEST(AnimAnimator, TransitionsFollowTheirConditions) {
    // No case adds tracks: a transition can lead to a state that has no clip. A bool that was not
    // set reads as false, which is why "negated" leaves Idle with an empty set step.
    const TransitionCase cases[] = {
        {"bool true",
         {"Idle -> Cam: playercam"},
         [](Animator& a) { a.setBool("playercam", true); },
         "Cam"},
        {"bool false stays",
         {"Idle -> Cam: playercam"},
         [](Animator& a) { a.setBool("playercam", false); },
         "Idle"},
        {"negated", {"Idle -> Off: !wiper"}, [](Animator&) {}, "Off"},
        {"int equals",
         {"* -> Walk: AnimationPar == 1"},
         [](Animator& a) { a.setInt("AnimationPar", 1); },
         "Walk"},
        {"int differs",
         {"* -> Walk: AnimationPar == 1"},
         [](Animator& a) { a.setInt("AnimationPar", 2); },
         "Idle"},
        {"float above",
         {"Idle -> Fast: speed > 0.5"},
         [](Animator& a) { a.setFloat("speed", 0.75f); },
         "Fast"},
        {"both needed", {"Idle -> Go: a && b"}, [](Animator& a) { a.setBool("a", true); }, "Idle"},
        {"both given",
         {"Idle -> Go: a && b"},
         [](Animator& a) {
             a.setBool("a", true);
             a.setBool("b", true);
         },
         "Go"},
        {"trigger", {"Idle -> Wave: hello"}, [](Animator& a) { a.setTrigger("hello"); }, "Wave"},
        {"other state's transition",
         {"Open -> Closed: DoorClose"},
         [](Animator& a) { a.setBool("DoorClose", true); },
         "Idle"},
        {"first that holds wins",
         {"Idle -> A: x", "Idle -> B: x"},
         [](Animator& a) { a.setBool("x", true); },
         "A"},
        {"unparsable is skipped",
         {"Idle Cam playercam", "Idle -> Cam: playercam =="},
         [](Animator& a) { a.setBool("playercam", true); },
         "Idle"},
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        // A new engine per case keeps parameters and triggers from reaching the next one.
        Engine e;
        auto& o = e.createObject("Cam");
        auto& a = o.add<Animator>();
        a.defaultState = "Idle";
        a.transitions = c.transitions;
        frames(e, 1);
        c.set(a);
        frames(e, 2);
        EXPECT_EQ(a.state(), c.expectState);
    }
}

TEST(AnimAnimator, ATriggerIsConsumedByTheTransitionItLetThrough) {
    Engine e;
    auto& o = e.createObject("Figure");
    track(o, "Wave", "", "rotation", {0, 0, 0, 0, 0.5f, 0, 90, 0});
    auto& a = o.add<Animator>();
    a.defaultState = "Idle";
    a.transitions = {"Idle -> Wave: hello", "Wave -> Idle: end"};
    frames(e, 1);
    a.setTrigger("hello");
    frames(e, 1);
    EXPECT_EQ(a.state(), "Wave");
    // 40 frames are about 0.67 s, past the 0.5 s clip, so "end" has led back to Idle. Were the
    // trigger still set, Wave would have started again at once and would be running here.
    frames(e, 40);
    EXPECT_EQ(a.state(), "Idle");
    frames(e, 40);
    EXPECT_EQ(a.state(), "Idle");  // not again without a new trigger
}

TEST(AnimAnimator, AWiperLoopsWhileItsBoolIsSet) {
    Engine e;
    auto& o = e.createObject("Bus");
    auto& wiper = o.addChild("Wiper");
    track(o, "Wipe", "Wiper", "rotation", {0, 0, 0, 0, 0.5f, 0, 0, 80, 1, 0, 0, 0});
    auto& a = o.add<Animator>();
    a.defaultState = "Rest";
    a.loops = {"Wipe"};
    a.transitions = {"Rest -> Wipe: wiper", "Wipe -> Rest: !wiper"};
    a.setBool("wiper", true);
    frames(e, 1);
    // The frame before entered Wipe at time 0. These 90 make 1.5 s, which wraps in the 1 s loop to
    // 0.5 s, the key at 80 degrees.
    frames(e, 60 + 30);  // one and a half sweeps
    EXPECT_TRUE(nearlyEqual(wiper.localRotation(), Quat::euler({0, 0, 80}), 1e-3f));
    EXPECT_FALSE(a.clipFinished());
    a.setBool("wiper", false);
    frames(e, 1);
    EXPECT_EQ(a.state(), "Rest");
}

TEST(AnimAnimator, ShowsAndHidesAtItsKeys) {
    Engine e;
    auto& o = e.createObject("Seat");
    auto& icon = o.addChild("Icon");
    track(o, "Blink", "Icon", "active", {0, 0, 0.5f, 1, 1, 0});
    auto& a = o.add<Animator>();
    a.defaultState = "Blink";
    frames(e, 1);
    EXPECT_FALSE(icon.activeSelf());
    // 31 frames reach about 0.52 s, just past the key that shows the icon; the 30 after them reach
    // about 1.02 s, past the key that hides it.
    frames(e, 31);
    EXPECT_TRUE(icon.activeSelf());
    frames(e, 30);
    EXPECT_FALSE(icon.activeSelf());
}

TEST(AnimAnimator, ScalesAndReportsABadTarget) {
    LogCapture capture;
    Engine e;
    auto& o = e.createObject("Door");
    track(o, "Open", "", "scale", {0, 1, 1, 1, 1, 2, 2, 2});
    // Shares the clip with the track above but names a child that doesn't exist: it must be
    // reported by name while the scale track goes on playing.
    track(o, "Open", "Missing", "position", {0, 0, 0, 0});
    auto& a = o.add<Animator>();
    a.defaultState = "Open";
    // The first frame shows time 0 and the other 30 add 0.5 s, so the scale is half way from 1 to
    // 2.
    frames(e, 31);
    EXPECT_NEAR(o.localScale().x, 1.5f, 1e-3);
    bool reported = false;
    for (auto& l : capture.lines())
        if (l.text.find("'Missing'") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace wf
