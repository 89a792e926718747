// gamePlay: the tables the weather reaches through the level controller.
#include "game/level/game_play.h"

namespace wf {

void gamePlay::describeWorld(Describe<gamePlay>& d) {
    d.field("directionlight", &gamePlay::directionlight);
}

}  // namespace wf
