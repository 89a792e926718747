// gamePlay: a level pauses itself when the app goes to the background.
#include "game/level/game_play.h"

namespace wf {

void gamePlay::onApplicationPause(bool paused) {
    if (!paused) return;
    // Only while driving, and not twice: the pause's own loading panel or the pause panel may
    // already be up.
    SceneObject* controls = uiButtons.get();
    if (!controls || !controls->activeInHierarchy()) return;
    SceneObject* pausePanel = panels.tryGet(kPausePanel);
    SceneObject* loading = panels.tryGet(kLoadingPanel);
    if ((pausePanel && pausePanel->activeInHierarchy()) ||
        (loading && loading->activeInHierarchy()))
        return;
    pauseBtn();
}

}  // namespace wf
