// loading: the way from the start-up scene to the menu.
#include "game/level/loading.h"

#include "platform/core/engine.h"

namespace wf {

void loading::start() {
    // Set before the first wait, so the start-up waits always run.
    engine().clock().setTimeScale(1);
    startSequence("LoadYourAsyncScene", LoadYourAsyncScene());
}

Sequence loading::LoadYourAsyncScene() {
    co_await wait(1);
    loadBg->play();
    Loading->setActive(true);
    co_await wait(5.5);
    asyncload = engine().scenes().loadSceneAsync("MainMenu");
    while (!asyncload->isDone()) co_await nextFrame();
}

}  // namespace wf
