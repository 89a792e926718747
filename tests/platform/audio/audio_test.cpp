// Audio sources over the null backend: exact play state, clip lengths, pause and volume.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/pref_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav.h"

namespace wf {
namespace {

using testing::wav;

// Plays generated WAV files from a temporary folder through AudioSource components and checks
// their state after a known number of engine frames. Sources keep their own play time, advanced by
// the frames, so the tests need no sound device. Per-source calls go to the AudioSource, while the
// global pause, the master and channel volumes and the backend belong to the engine's Audio. Where
// a test must see what the device is told, it installs a recording backend first and then plays.
// The files have to be on disk before a source plays them.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("sounds/one.wav", wav(1.0));
        dir.write("sounds/bad.wav", "not a sound");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
    }
    AudioSource& source(const char* clip, bool loop = false) {
        auto& s = engine->createObject(clip).add<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }
    void seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame, so a product that falls just short, such
        // as 35.999 for 0.6 s, still gives 36 frames.
        for (int i = 0; i < int(s * 60 + 0.5); ++i) engine->frame();
    }
    // Declared before the engine, so the folder is removed after the engine that reads from it is
    // gone.
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(AudioTest, AOneShotEndsWithItsClipALoopGoesOn) {
    auto& once = source("sounds/one.wav");
    auto& loop = source("sounds/one.wav", true);
    once.play();
    loop.play();
    EXPECT_TRUE(once.isPlaying());
    seconds(0.5);
    EXPECT_TRUE(once.isPlaying());
    EXPECT_NEAR(once.time(), 0.5, 1e-9);
    seconds(0.6);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(loop.isPlaying());
    // 30 + 36 frames are 1.1 s; the 1 s clip has wrapped once and stands at 0.1 s.
    EXPECT_NEAR(loop.time(), 0.1, 1e-6);
}

TEST_F(AudioTest, PauseHoldsStopRewindsGlobalPauseFreezesAll) {
    auto& s = source("sounds/one.wav");
    s.play();
    seconds(0.25);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    seconds(0.5);
    s.unPause();
    // The half second spent paused must not count: playback resumes at the 0.25 s where pause()
    // held it.
    EXPECT_NEAR(s.time(), 0.25, 1e-9);
    Audio::of(*engine).setPaused(true);
    seconds(0.5);
    EXPECT_NEAR(s.time(), 0.25, 1e-9);
    EXPECT_TRUE(s.isPlaying()) << "a global pause holds sources without stopping them";
    Audio::of(*engine).setPaused(false);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
    s.play();
    s.play();
    // The first play() and the two just above make 3. unPause() doesn't count as a start, while
    // play() on a source that is already playing does.
    EXPECT_EQ(s.timesStarted(), 3);
}

TEST_F(AudioTest, MissingOrUnreadableClipsLogOnceAndStaySilent) {
    LogCapture log;
    auto& missing = source("sounds/none.wav");
    auto& bad = source("sounds/bad.wav");
    for (int i = 0; i < 3; ++i) {
        missing.play();
        bad.play();
    }
    EXPECT_FALSE(missing.isPlaying());
    EXPECT_FALSE(bad.isPlaying());
    // Six plays but two warnings: one for each clip, not one for each attempt.
    EXPECT_EQ(log.count(LogLevel::Warn), 2) << log.dump();
    EXPECT_TRUE(log.contains("missing sound " + (dir / "sounds/none.wav").string()));
    EXPECT_TRUE(log.contains("not a WAV file"));
}

TEST_F(AudioTest, HidingASourceStopsItAndAHiddenSourceDoesNotStart) {
    auto& s = source("sounds/one.wav");
    s.play();
    s.object().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_FALSE(s.isPlaying());
    Audio::of(*engine).setMasterVolume(3);
    // Volumes above 1 are clamped, so 3 becomes 1.
    EXPECT_EQ(Audio::of(*engine).masterVolume(), 1);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

struct ShotLog : AudioBackend {
    std::vector<std::string> shots, plays;
    void play(AudioSource&, const std::filesystem::path& f) override {
        // Keeps the bare file name, so the expected values don't depend on the temporary folder.
        plays.push_back(f.filename());
    }
    void playOneShot(AudioSource&, const std::filesystem::path& f, float) override {
        shots.push_back(f.filename());
    }
};

TEST_F(AudioTest, PlayOneShotPlaysOverTheSourcesOwnClipAndIsSilentWhenHidden) {
    dir.write("sounds/two.wav", wav(0.5));
    auto backend = std::make_unique<ShotLog>();
    // Taken before the move below, which empties the pointer. It stays valid as long as Audio
    // holds this backend.
    ShotLog& log = *backend;
    Audio::of(*engine).setBackend(std::move(backend));
    auto& s = source("sounds/one.wav", true);
    s.play();
    s.playOneShot("sounds/two.wav");
    s.playOneShot("sounds/two.wav");
    EXPECT_TRUE(s.isPlaying()) << "its own clip goes on";
    // One-shots have their own counter: two of them leave the starts at the single play() above.
    EXPECT_EQ(s.timesStarted(), 1);
    EXPECT_EQ(s.oneShotsPlayed(), 2);
    EXPECT_EQ(s.lastOneShot(), "sounds/two.wav");
    EXPECT_EQ(log.shots, (std::vector<std::string>{"two.wav", "two.wav"}));
    LogCapture capture;
    s.playOneShot("sounds/missing.wav");
    // A clip that can't be found is logged and not counted, so the count stays at 2.
    EXPECT_EQ(s.oneShotsPlayed(), 2);
    EXPECT_TRUE(capture.contains("missing.wav"));
    s.object().setActive(false);
    s.playOneShot("sounds/two.wav");
    EXPECT_EQ(s.oneShotsPlayed(), 2);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// Records the last volume handed to the device per source.
struct VolumeSpy : AudioBackend {
    // The map belongs to the test, which reads it after Audio has taken ownership of the spy.
    std::map<const AudioSource*, float>* heard;
    explicit VolumeSpy(std::map<const AudioSource*, float>* h) : heard(h) {}
    void volume(AudioSource& s, float effective) override { (*heard)[&s] = effective; }
};

TEST_F(AudioTest, EachPartOfTheMixScalesOnlyItsOwnSourcesOnTheDevice) {
    std::map<const AudioSource*, float> heard;
    Audio& audio = Audio::of(*engine);
    audio.setBackend(std::make_unique<VolumeSpy>(&heard));
    struct Case {
        const char* channel;
        AudioChannel part;
    };
    const Case cases[] = {{"music", AudioChannel::Music},
                          {"effects", AudioChannel::Effects},
                          {"voice", AudioChannel::Voice}};
    std::vector<AudioSource*> sources;
    for (auto& c : cases) {
        AudioSource& s = source("sounds/one.wav", true);
        s.channel = c.channel;
        // Set before play(), so the first volume the device hears is already 0.8 * 1 * 1.
        s.volume = 0.8f;
        s.play();
        sources.push_back(&s);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].channel);
        // Channels already turned down stay down, so after step i the sources 0 to i are at 0.8 *
        // 0.5 = 0.4 and the later ones still at 0.8. No frame runs in between: the change has to
        // reach playing sources at once.
        audio.setChannelVolume(cases[i].part, 0.5f);
        for (size_t j = 0; j < sources.size(); ++j)
            EXPECT_FLOAT_EQ(heard[sources[j]], j <= i ? 0.4f : 0.8f) << j;
    }
    audio.setMasterVolume(0.5f);
    // Own volume, channel and master multiply: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(heard[sources[0]], 0.2f);
    EXPECT_FLOAT_EQ(audio.effectiveVolume(*sources[2]), 0.2f);
}

TEST_F(AudioTest, SavedVolumesAreTheMixAtStartAndBadOnesAreLeftOut) {
    engine->prefs().setFloat("Music", 0.25f);
    engine->prefs().setFloat("Sound", 0.0f);
    engine->prefs().setFloat("Voice", 7.0f);  // not a volume
    // Has to be in place before Audio::of() below, which is where the saved values are read and
    // the bad one is reported.
    LogCapture log;
    Audio& audio = Audio::of(*engine);
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Music), 0.25f);
    // Zero is a valid saved volume and must not be mistaken for a missing one; the 7 for Voice is
    // refused and leaves the default of 1.
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Effects), 0.0f);
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Voice), 1.0f);
    EXPECT_TRUE(log.contains("saved volume Voice")) << log.dump();
}

}  // namespace
}  // namespace wf
