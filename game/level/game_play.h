// gamePlay: the gameplay scene's level controller. Its static fields are process state shared
// with the rest of the game.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/table.h"

namespace wf {

class gamePlay : public Behaviour {
public:
    static constexpr const char* kTypeName = "gamePlay";

    // The controller of the gameplay scene started most recently; reads as absent once that
    // scene is gone, so a late reward reaches nothing.
    static Ref<gamePlay> gameInstance;
    static inline bool ret = false;  // the last level has been left for the menu
};

}  // namespace wf
