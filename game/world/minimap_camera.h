// Minimapcamera: keeps only the driven bus's entry of `playerTransforms` shown, and keeps its
// own object (the map camera) over that entry in x and z, at its own height.
#pragma once

#include "game/level/game_play.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class Minimapcamera : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Minimapcamera";

    Ref<gamePlay> game;                   // must be set; only checked for presence
    Table<SceneObject> playerTransforms;  // one entry per bus, in the order of the buses

    void start() override;
    void update() override;

    static void describe(Describe<Minimapcamera>& d) {
        d.field("game", &Minimapcamera::game)
            .field("playerTransforms", &Minimapcamera::playerTransforms);
    }
};

}  // namespace wf
