// GameManagerScore, the stand-alone checkpoint counter, and PlayerN, the walking figure, on
// small scenes built in code.
#include <gtest/gtest.h>

#include <cmath>

#include "game/route/game_manager_score.h"
#include "game/route/player_n.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui.h"

namespace wf {
namespace {

// Checks a checkpoint counter and a walking figure on scenes assembled by hand, without scene
// files. The counter's fixture wires the text and panel references itself, runs one frame, then
// hands colliders straight to the trigger handler, so its results don't depend on physics. The
// figure's fixture stands a character controller with an animated child model on a box, and its
// tests set axes and keys, run frames, and read back position, heading, animation state and
// velocity. Sixty default frames make one second of game time, which the expected distances and
// angles rely on.
struct Counter {
    Engine e;
    GameManagerScore* score = nullptr;
    Text *scoreText, *levelText, *totalText;
    SceneObject* panel;
    Collider *cps, *other;
    Counter() {
        auto& o = e.createObject("Counter");
        score = &o.add<GameManagerScore>();
        scoreText = &e.createObject("Score").add<Text>();
        panel = &e.createObject("Panel");
        levelText = &e.createObject("Level", panel).add<Text>();
        totalText = &e.createObject("Total", panel).add<Text>();
        score->scoreText.reset(scoreText);
        score->levelCompletePanel.reset(panel);
        score->levelCompleteScoreText.reset(levelText);
        score->totalScoreText.reset(totalText);
        auto& v = e.createObject("Checkpoint");
        v.setTag("cps");
        cps = &v.add<BoxCollider>();
        auto& w = e.createObject("Stop");
        w.setTag("Pick");
        other = &w.add<BoxCollider>();
        // The references are set before this first frame, after which the first test expects the
        // panel to be hidden already.
        e.frame();
    }
    // Each call stands for one entry into the volume, with no exit in between, so repeats on one
    // collider count separately.
    void meet(Collider* c, int times = 1) {
        for (int i = 0; i < times; ++i) score->onTriggerEnter(*c);
    }
};

TEST(GameManagerScore, CountsCheckpointsAndClosesLevelsIntoATotal) {
    Counter c;
    EXPECT_FALSE(c.panel->activeSelf()) << "hidden when the scene starts";
    c.meet(c.other);
    EXPECT_EQ(c.score->levelScore, 0) << "only \"cps\" counts";
    c.meet(c.cps, 3);
    EXPECT_EQ(c.scoreText->text, "Score: 300");
    // Closing moves the level's 300 into the total and sets the level back to 0, so the next two
    // checkpoints show 200 and bring the total to 500.
    c.score->OnLevelComplete();
    EXPECT_TRUE(c.panel->activeSelf());
    EXPECT_EQ(c.levelText->text, "Level Score: 300");
    EXPECT_EQ(c.totalText->text, "Total Score: 300");
    EXPECT_EQ(c.score->levelScore, 0);
    c.meet(c.cps, 2);  // the same volume met twice counts twice
    c.score->OnLevelComplete();
    EXPECT_EQ(c.levelText->text, "Level Score: 200");
    EXPECT_EQ(c.totalText->text, "Total Score: 500");
    // Closing a level without checkpoints adds 0: the level text is rewritten, while the total
    // stays at 500.
    c.score->OnLevelComplete();
    EXPECT_EQ(c.levelText->text, "Level Score: 0");
    EXPECT_EQ(c.totalText->text, "Total Score: 500");
}

struct Figure {
    Engine e;
    SceneObject* o;
    PlayerN* walker;
    Animator* anim;
    explicit Figure(Vec3 groundSize = {200, 1, 200}) {
        auto& ground = e.createObject("Ground");
        // A box 1 unit high centred at y -0.5 has its top at y 0.
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = groundSize;
        o = &e.createObject("Figure");
        o->setPosition({0, 1.05f, 0});
        o->add<CharacterController>();
        anim = &e.createObject("Model", o).add<Animator>();
        walker = &o->add<PlayerN>();
        // Set here because the ledge test expects a forward speed of exactly this value.
        walker->speed = 2;
        e.frame();
    }
    float yaw() const { return o->rotation().toEuler().y; }
};

TEST(PlayerN, TheWalkAnimationFollowsTheKeyWOnly) {
    Figure f;
    Input& in = Input::of(f.e);
    in.setAxis("Vertical", 1);  // an arrow key: moves, no walk animation
    // Half a second at speed 2 is about 1 unit of travel, so the 0.5 asked for below leaves slack.
    for (int i = 0; i < 30; ++i) f.e.frame();
    EXPECT_EQ(f.anim->getInt("AnimationPar"), 0);
    EXPECT_GT(f.o->position().z, 0.5f);
    in.setAxis("Vertical", 0);
    in.setKey("w", true);  // held while standing still: the walk shows
    f.e.frame();
    EXPECT_EQ(f.anim->getInt("AnimationPar"), 1);
    in.setKey("w", false);
    f.e.frame();
    EXPECT_EQ(f.anim->getInt("AnimationPar"), 0);
}

TEST(PlayerN, TurnsByTheSidewaysInputAndKeepsItsHeadingWithout) {
    Figure f;
    Input& in = Input::of(f.e);
    float before = f.yaw();
    for (int i = 0; i < 60; ++i) f.e.frame();
    EXPECT_NEAR(f.yaw(), before, 1e-3);
    in.setAxis("Horizontal", 1);
    for (int i = 0; i < 60; ++i) f.e.frame();  // 1 s: 400 degrees, one turn and 40 more
    // fmod keeps the sign of its first argument, so 720 is added to make it positive: a yaw
    // difference of -320 becomes 400, then 40.
    float turned = std::fmod(f.yaw() - before + 720.0f, 360.0f);
    EXPECT_NEAR(turned, 40, 0.5);
}

TEST(PlayerN, OffALedgeItKeepsItsForwardSpeedAndFallsUnderGravity) {
    // The ground reaches 2 units from the start on each side, about one second's walk at speed 2.
    Figure f({4, 1, 4});
    Input& in = Input::of(f.e);
    in.setAxis("Vertical", 1);
    // The figure starts at y 1.05, so dropping to 0.9 means it has left the ground. If it never
    // does, the loop stops after 600 frames with the counter at 601, and the assertion fails
    // instead of hanging.
    int frames = 0;
    while (f.o->position().y > 0.9f && frames++ < 600) f.e.frame();
    ASSERT_LT(frames, 600) << "it walked off the ledge";
    // The fall has already begun here, so the check below compares the change in vertical speed
    // over one second, not its absolute value.
    float vy0 = f.walker->moveDirection.y;
    float vz = f.walker->moveDirection.z;
    EXPECT_NEAR(vz, 2, 0.01);
    for (int i = 0; i < 60; ++i) f.e.frame();
    EXPECT_NEAR(f.walker->moveDirection.z, vz, 1e-4) << "forward speed kept in the air";
    EXPECT_NEAR(f.walker->moveDirection.y - vy0, -20, 0.5) << "20 units/s more per second";
}

}  // namespace
}  // namespace wf
