// The saved marks of a finished level.
#include "game/route/finish_pay.h"

#include "game/level/saved_keys.h"
#include "game/menu/money.h"

namespace wf::route {

void markLevelDone(PrefStore& prefs, int level) {
    prefs.setInt(keys::levels(level), 1);
}

void payLevel(PrefStore& prefs) {
    // One commit: a kill between the two never leaves the total paid without the level's cash.
    auto batch = prefs.batch();
    prefs.setInt(keys::Total_Cash, money::add(prefs.getInt(keys::Total_Cash), kLevelPay));
    prefs.setInt(keys::LevelCash, kLevelPay);
    batch.commit();
}

}  // namespace wf::route
