// The radio in the real gameplay scene: its buttons, wrapping at both ends, the pause that
// swaps with the level's music, and the pictures.
#include "game/cockpit/music_list.h"

#include "platform/core/log.h"
#include "tests/game/cockpit/cockpit_fixture.h"

namespace wf {
namespace {

class Radio : public Cockpit {
  protected:
    void SetUp() override {
        drive(0, 1);
        radio = MusicList::instance.get();
        ASSERT_NE(radio, nullptr);
        ASSERT_EQ(radio->musicTracks.size(), 3u);
        gp->radioBtn();  // open the panel, as the player does first
    }
    void press(const char* key) {
        auto* b = engine->find(std::string("/Canvas/Panels/RadioPanel/") + key)->get<Button>();
        ASSERT_TRUE(b->click()) << key;
        engine->frame();
    }
    int picture() {  // the one picture shown, -1 for none, -2 for several
        int shown = -1;
        for (int i = 0; i < radio->images.size(); ++i)
            if (radio->images[i].activeSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }
    void tapDashboard(const char* key) {
        auto* b = engine->find(std::string("/Canvas/UIButtons/Dashboard/") + key)->get<Button>();
        ASSERT_TRUE(b->click()) << key;
        engine->frame();
    }
    AudioSource& source() { return *radio->audioSource; }
    AudioSource& levelMusic() { return gp->gameplayAudios[0]; }
    MusicList* radio = nullptr;
};

TEST_F(Radio, NextPreviousAndTheTrackButtonsWrapAtTheEnds) {
    EXPECT_EQ(picture(), -1) << "nothing chosen yet";
    press("Pause");
    EXPECT_FALSE(source().isPlaying()) << "pause does nothing before the first track";
    EXPECT_TRUE(levelMusic().isPlaying());
    // From the start index 0, next plays the second track.
    struct Step {
        const char* key;
        int track;
    } steps[] = {{"Next", 1}, {"Next", 2},   {"Next", 0}, {"Prev", 2},
                 {"Prev", 1}, {"Track0", 0}, {"Prev", 2}, {"Track1", 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        press(s.key);
        EXPECT_EQ(radio->currentTrackIndex, s.track);
        EXPECT_EQ(source().clip, radio->musicTracks[size_t(s.track)]);
        EXPECT_TRUE(source().isPlaying());
        EXPECT_EQ(picture(), s.track);
        EXPECT_TRUE(levelMusic().isPlaying()) << "choosing a track leaves the level music alone";
    }
}

TEST_F(Radio, PauseSwapsTheRadioAndTheLevelMusic) {
    press("Track2");
    levelMusic().pause();  // the player had silenced the level music with its own button
    press("Pause");
    EXPECT_TRUE(source().isPaused());
    EXPECT_TRUE(levelMusic().isPlaying());
    press("Pause");
    EXPECT_TRUE(source().isPlaying());
    EXPECT_TRUE(levelMusic().isPaused());
    EXPECT_GT(source().time(), 0) << "resumed, not restarted";
    // The music button follows its own counter whatever the radio did.
    gp->musicbtn();
    EXPECT_TRUE(levelMusic().isPaused()) << "state 1 pauses";
    gp->musicbtn();
    EXPECT_TRUE(levelMusic().isPlaying()) << "state 0 plays";
    // The dashboard's own radio keys reach the same radio.
    tapDashboard("RadioNext");
    EXPECT_EQ(radio->currentTrackIndex, 0);
}

TEST_F(Radio, BadIndexesAndAnEmptyListPlayNothing) {
    LogCapture log;
    radio->PlayTrack(3);
    radio->PlayTrack(-1);
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_TRUE(log.contains("Invalid track index"));
    EXPECT_FALSE(radio->isPlaying);
    radio->musicTracks.clear();
    log.clear();
    press("Next");
    press("Prev");
    EXPECT_EQ(log.count(LogLevel::Error), 2) << log.dump();
    EXPECT_FALSE(source().isPlaying());
    // A current track beyond the pictures hides them all.
    radio->musicTracks = {"sounds/radio_morning.wav", "a.wav", "b.wav", "c.wav"};
    radio->PlayTrack(3);
    EXPECT_EQ(picture(), -1);
}

}  // namespace
}  // namespace wf
