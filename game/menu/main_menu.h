// MainMenu: the menu scene's controller. Its static fields are process state: they carry the
// player's choices into the gameplay scene and live as long as the process, never saved.
#pragma once

#include "platform/core/behaviour.h"

namespace wf {

class MainMenu : public Behaviour {
public:
    static constexpr const char* kTypeName = "MainMenu";

    static inline int levelNo = 0;    // the chosen level, 0..4
    static inline int gameScore = 0;  // "sco" as read when the menu starts
    static inline bool snowy = false;
    static inline bool rainy = false;
    static inline bool sunny = false;
};

}  // namespace wf
