// Playermanager: a single-instance holder of the active player, available to scene wiring.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class Playermanager : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Playermanager";

    Table<SceneObject> players;  // filled in the scene; nothing reads it
    Ref<SceneObject> activePlayer;

    // The registered instance; reads as absent once its object is destroyed.
    static Ref<Playermanager> Instance;

    void SetActivePlayer(SceneObject* player) { activePlayer.reset(player); }
    SceneObject* GetActivePlayer() const { return activePlayer.get(); }

    void awake() override;

    static void describe(Describe<Playermanager>& d) {
        d.field("players", &Playermanager::players)
            .field("activePlayer", &Playermanager::activePlayer);
    }
};

}  // namespace wf
