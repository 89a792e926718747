// miniMap: shows the driven bus every frame and keeps its own object over the followed object
// in x and z, at its own height.
#pragma once

#include "game/level/game_play.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class miniMap : public Behaviour {
  public:
    static constexpr const char* kTypeName = "miniMap";

    Ref<gamePlay> game;        // gives players
    Ref<SceneObject> players;  // the object followed

    void update() override;

    static void describe(Describe<miniMap>& d) {
        d.field("game", &miniMap::game).field("players", &miniMap::players);
    }
};

}  // namespace wf
