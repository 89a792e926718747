// DashboardKeys: the bound keys and pad buttons press the dashboard's buttons while the bus is
// driven, so a keyboard or pad player never needs the pointer (horn, headlights, indicators,
// hazard, engine, camera, wipers, gear) and can pause.
#pragma once

#include "game/level/game_play.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class DashboardKeys : public Behaviour {
  public:
    static constexpr const char* kTypeName = "DashboardKeys";

    Ref<gamePlay> game;

    static void describe(Describe<DashboardKeys>& d);
    void update() override;

    // Which Input button presses which gamePlay handler ("gear" alternates drive and reverse).
    struct Binding {
        const char* action;
        void (gamePlay::*handler)();
    };
    static const std::vector<Binding>& bindings();
};

}  // namespace wf
