// gamePlay's route tables: the fields and handlers that the route and passenger components use.
#include "game/level/game_play.h"

namespace wf {

void gamePlay::describeRoute(Describe<gamePlay>&) {}

}  // namespace wf
