// The radio: track choice, wrap-around, and the swap with the level's music.
#include "game/cockpit/music_list.h"

#include "platform/core/log.h"

namespace wf {

// Turns button presses into track changes on a single audio source. start hooks up the buttons,
// next and previous work out a wrapped index, and PlayTrack checks it, swaps the clip and records
// the track, which UpdateImageDisplay then reads to show the matching image. isPlaying means that
// a track has been started and stays true through a pause, so TogglePause asks the source itself
// whether it is sounding.
Ref<MusicList> MusicList::instance;

void MusicList::describe(Describe<MusicList>& d) {
    d.field("game", &MusicList::game).field("audioSource", &MusicList::audioSource);
    d.field("musicTracks", &MusicList::musicTracks).field("trackButtons", &MusicList::trackButtons);
    d.field("prevButton", &MusicList::prevButton).field("nextButton", &MusicList::nextButton);
    d.field("pauseButton", &MusicList::pauseButton).field("images", &MusicList::images);
    d.field("currentTrackIndex", &MusicList::currentTrackIndex);
    d.field("isPlaying", &MusicList::isPlaying);
    d.handler("PlayNextTrack", &MusicList::PlayNextTrack)
        .handler("PlayPreviousTrack", &MusicList::PlayPreviousTrack)
        .handler("TogglePause", &MusicList::TogglePause)
        .handler("UpdateImageDisplay", &MusicList::UpdateImageDisplay);
}

void MusicList::start() {
    instance.reset(this);
    for (int i = 0; i < trackButtons.size(); ++i) {
        Ref<MusicList> self(this);
        // The handler tests its Ref, so a press that comes after the radio is gone does nothing; i
        // is copied, which gives each button its own track.
        trackButtons[i].addListener([self, i] {
            if (self) self->PlayTrack(i);
        });
    }
    Ref<MusicList> self(this);
    prevButton->addListener([self] {
        if (self) self->PlayPreviousTrack();
    });
    nextButton->addListener([self] {
        if (self) self->PlayNextTrack();
    });
    pauseButton->addListener([self] {
        if (self) self->TogglePause();
    });
}

void MusicList::PlayTrack(int index) {
    if (index < 0 || index >= int(musicTracks.size())) {
        Log::error("Invalid track index");
        return;
    }
    AudioSource& source = *audioSource;
    if (isPlaying) source.stop();
    source.clip = musicTracks[size_t(index)];
    source.play();
    // Set before UpdateImageDisplay, which picks the image from it. A rejected index returns
    // earlier and leaves the old track playing.
    currentTrackIndex = index;
    isPlaying = true;
    UpdateImageDisplay();
}

void MusicList::UpdateImageDisplay() {
    for (int i = 0; i < images.size(); ++i)
        if (SceneObject* o = images.tryGet(i)) o->setActive(false);
    if (currentTrackIndex >= 0 && currentTrackIndex < images.size())
        if (SceneObject* o = images.tryGet(currentTrackIndex)) o->setActive(true);
}

void MusicList::PlayNextTrack() {
    int next = currentTrackIndex + 1;
    if (next >= int(musicTracks.size())) next = 0;
    PlayTrack(next);
    UpdateImageDisplay();
}

void MusicList::PlayPreviousTrack() {
    int prev = currentTrackIndex - 1;
    // With 5 tracks, going back from 0 gives -1 and so 4. An empty list leaves -1, which PlayTrack
    // rejects and logs.
    if (prev < 0) prev = int(musicTracks.size()) - 1;
    PlayTrack(prev);
    UpdateImageDisplay();
}

void MusicList::TogglePause() {
    if (!isPlaying) return;
    AudioSource& source = *audioSource;
    AudioSource& levelMusic = game->gameplayAudios[gamePlay::kLevelMusic];
    if (source.isPlaying()) {
        source.pause();
        // Level music that the radio paused earlier goes on from where it was; otherwise play
        // starts it.
        if (levelMusic.isPaused())
            levelMusic.unPause();
        else
            levelMusic.play();
    } else {
        if (source.isPaused())
            source.unPause();
        else
            source.play();  // the track had ended: start it again
        levelMusic.pause();
    }
}

}  // namespace wf
