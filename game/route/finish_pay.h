// The saved marks of a finished level: its completion key and the level's pay.
#pragma once

#include "platform/store/pref_store.h"

namespace wf::route {

inline constexpr int kLevelPay = 500;

// "Levels" + level = 1: the menu unlocks from it.
void markLevelDone(PrefStore& prefs, int level);
// "Total_Cash" += 500 (0 when absent; held at the int range) and "LevelCash" = 500, written
// together.
void payLevel(PrefStore& prefs);

}  // namespace wf::route
