// loading: the start-up scene's controller: a second of nothing, then the loading screen with
// its music, then the menu scene loaded in the background.
#pragma once

#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/scene/scene_manager.h"

namespace wf {

class loading : public Behaviour {
  public:
    static constexpr const char* kTypeName = "loading";

    Ref<SceneObject> Loading;  // the loading screen, hidden until 1 s after start
    Ref<AudioSource> loadBg;   // its music
    static void describe(Describe<loading>& d) {
        d.field("Loading", &loading::Loading).field("loadBg", &loading::loadBg);
    }

    std::shared_ptr<LoadOperation> asyncload;

    void start() override;
    Sequence LoadYourAsyncScene();
};

}  // namespace wf
