// gamePlay's dashboard: the cockpit's toggle buttons and indicators.
#include "game/level/game_play.h"

namespace wf {

void gamePlay::describeCockpit(Describe<gamePlay>&) {}

}  // namespace wf
