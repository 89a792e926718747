// MusicList: the bus radio. Tracks played through one audio source, a button per track,
// previous and next wrapping round the list, and a pause that swaps with the level's music.
#pragma once

#include <string>
#include <vector>

#include "game/level/game_play.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/ui/ui.h"

namespace wf {

class MusicList : public Behaviour {
  public:
    static constexpr const char* kTypeName = "MusicList";

    static Ref<MusicList> instance;  // the radio of the running gameplay scene

    Ref<gamePlay> game;                    // its gameplayAudios[0] is the level's music
    Ref<AudioSource> audioSource;          // plays the tracks
    std::vector<std::string> musicTracks;  // clip paths, in play order
    Table<Button> trackButtons;            // button i plays track i
    Ref<Button> prevButton, nextButton, pauseButton;
    Table<SceneObject> images;  // image i is shown while track i is current
    int currentTrackIndex = 0;
    bool isPlaying = false;  // a track has been started in this scene

    static void describe(Describe<MusicList>& d);

    void PlayTrack(int index);
    void PlayNextTrack();
    void PlayPreviousTrack();
    void TogglePause();
    void UpdateImageDisplay();

    void start() override;  // attaches the buttons' handlers
};

}  // namespace wf
