// Scene changes: immediate and background loads, keepAlive, and what a change ends.
#include "platform/scene/scene_manager.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// Runs an engine over a throwaway scene folder and checks what a change of scene does to objects,
// running sequences and the load operation handed back. The fixture writes the scene list and
// three scenes, then starts each test with First active. First holds a ticking object whose beats
// land in this counter, so a test can tell whether the old scene still runs. Loads make progress
// only as the tests call frame(), and each test then looks up objects by path to see which scene
// is in place.
int beats = 0;

// Counts up once a second for as long as it lives.
struct Ticker : Behaviour {
    static constexpr const char* kTypeName = "Ticker";
    void start() override { startSequence("beat", beat()); }
    // Has no end of its own: the loop stops only when the scheduler drops the sequence. The count
    // rises after the wait, so a sequence dropped halfway through a second adds nothing.
    Sequence beat() {
        for (;;) {
            co_await wait(1);
            ++beats;
        }
    }
    static void describe(Describe<Ticker>&) {}
};

class SceneManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before loadNow below, since First.json names this type and an unregistered one
        // makes the load fail, as Broken.json shows.
        registerComponent<Ticker>();
        // The counter is a global, so beats from an earlier test in the same process would
        // otherwise carry over.
        beats = 0;
        dir.write("scenes/scenes.json", R"({"scenes": ["First", "Second", "Broken"]})");
        dir.write("scenes/First.json", R"({"objects": [
            {"name": "Clock", "components": [{"type": "Ticker"}]},
            {"name": "Stay"}]})");
        std::string big = R"({"objects": [{"name": "Root", "children": [)";
        // The comma goes before every entry but the first. With Root this makes 301 nodes, the
        // last child being N299.
        for (int i = 0; i < 300; ++i)
            big += std::string(i ? "," : "") + R"({"name": "N)" + std::to_string(i) + "\"}";
        big += "]}]}";
        dir.write("scenes/Second.json", big);
        dir.write("scenes/Broken.json",
                  R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        ASSERT_TRUE(engine->scenes().loadNow("First"));
    }
    // Declared before the engine, so it is destroyed after it and the folder outlives its user.
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(SceneManagerTest, ImmediateLoadHappensAtTheEndOfTheFrameAndEndsOldSequences) {
    auto& sm = engine->scenes();
    for (int i = 0; i < 130; ++i) engine->frame();
    EXPECT_EQ(beats, 2);
    auto op = sm.loadScene("Second");
    EXPECT_EQ(sm.activeScene(), "First") << "not before the frame ends";
    EXPECT_NE(engine->find("/Clock"), nullptr);
    engine->frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(sm.activeScene(), "Second");
    EXPECT_EQ(engine->find("/Clock"), nullptr);
    EXPECT_NE(engine->find("/Root/N299"), nullptr);
    EXPECT_EQ(engine->scheduler().count(), 0);
    // Longer than the 130 frames that gave two beats, so a sequence still alive would show up in
    // the count.
    for (int i = 0; i < 200; ++i) engine->frame();
    EXPECT_EQ(beats, 2) << "a sequence whose owner went with its scene never resumes";
}

TEST_F(SceneManagerTest, BackgroundLoadReportsProgressOverFramesWhileTheSceneRuns) {
    auto& sm = engine->scenes();
    sm.setBuildBudget(50);
    auto op = sm.loadSceneAsync(1);  // by list position
    std::vector<float> progress;
    int frames = 0;
    // The cap turns a load that never finishes into a failed assertion instead of a hang.
    while (!op->isDone() && frames < 600) {
        engine->frame();
        ++frames;
        progress.push_back(op->progress());
        if (!op->isDone()) {
            EXPECT_EQ(sm.activeScene(), "First") << "the old scene keeps running";
            EXPECT_EQ(engine->scheduler().count(), 1);
        }
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(sm.activeScene(), "Second");
    EXPECT_GE(frames, 6) << "301 nodes at 50 per frame, built and wired, take several frames";
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

TEST_F(SceneManagerTest, KeptObjectsSurviveEveryChange) {
    auto* stay = engine->find("/Stay");
    engine->keepAlive(*stay);
    // Added after keepAlive was called on the parent, so the mark has to cover later children too.
    auto& child = stay->addChild("Child");
    engine->scenes().loadScene("Second");
    engine->frame();
    engine->scenes().loadSceneAsync("First");
    for (int i = 0; i < 20; ++i) engine->frame();
    EXPECT_EQ(engine->scenes().activeScene(), "First");
    EXPECT_EQ(engine->find("/Stay/Child"), &child);
    EXPECT_FALSE(child.destroyed());
}

TEST_F(SceneManagerTest, AFailedLoadLogsAndKeepsTheCurrentScene) {
    struct Case {
        std::function<std::shared_ptr<LoadOperation>(SceneManager&)> load;
        const char* message;
    } cases[] = {
        {[](SceneManager& s) { return s.loadScene("Missing"); },
         "scene 'Missing' is not in the scene list"},
        {[](SceneManager& s) { return s.loadScene(7); }, "no scene at list position 7"},
        {[](SceneManager& s) { return s.loadScene("Broken"); }, "unknown component type 'Nope'"},
        {[](SceneManager& s) { return s.loadSceneAsync("Broken"); },
         "unknown component type 'Nope'"},
    };
    // The cases share one engine, so each also starts from whatever the failure before it left
    // behind.
    for (auto& c : cases) {
        LogCapture log;
        auto op = c.load(engine->scenes());
        // Covers both kinds of load: one that has already failed when the call returns runs no
        // frames here.
        for (int i = 0; i < 30 && !op->isDone(); ++i) engine->frame();
        EXPECT_TRUE(op->failed());
        EXPECT_NE(op->error().find(c.message), std::string::npos) << op->error();
        EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_EQ(engine->scenes().activeScene(), "First");
        EXPECT_NE(engine->find("/Clock"), nullptr);
    }
}

TEST_F(SceneManagerTest, ReloadingTheActiveSceneByItsPositionMakesFreshObjects) {
    auto& sm = engine->scenes();
    // Kept only for its address. The object goes with the old scene, so it must not be
    // dereferenced after the frame.
    SceneObject* before = engine->find("/Clock");
    sm.loadScene(sm.activeIndex());
    engine->frame();
    SceneObject* after = engine->find("/Clock");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(before, after);
    EXPECT_EQ(sm.activeScene(), "First");
}

}  // namespace
}  // namespace wf
