// A level's pay ("Total_Cash" and "LevelCash") is one commit: a kill at any of its writes leaves
// a restart with both or neither.
#include "game/route/finish_pay.h"

#include <gtest/gtest.h>

#include "game/level/saved_keys.h"
#include "platform/store/store_faults.h"
#include "tests/platform/store/store_test_support.h"

namespace wf {
namespace {

using testing::copyAsKilled;
using testing::storeFile;
using testing::TempDir;

TEST(FinishPay, AKillAtAnyWriteOfThePayLeavesBothKeysOrNeither) {
    int none = 0, both = 0;
    for (long k = 0; k < 100; ++k) {
        SCOPED_TRACE("killed after write " + std::to_string(k));
        storefaults::reset();
        TempDir data;
        auto s = PrefStore::open(storeFile(data));
        s->setInt(keys::Total_Cash, 1000);
        s->setInt(keys::LevelCash, 500);
        route::markLevelDone(*s, 2);
        s->save();
        storefaults::setWriteBudget(k, storefaults::AfterBudget::Freeze);
        s->setInt(keys::LevelCash, 0);  // as if an older build had left it so
        route::payLevel(*s);
        const bool finished = storefaults::writesRefused() == 0;
        storefaults::reset();
        TempDir after;
        auto restarted = PrefStore::open(copyAsKilled(storeFile(data), after));
        const int total = restarted->getInt(keys::Total_Cash);
        EXPECT_EQ(restarted->getInt(keys::levels(2)), 1);
        if (total == 1500) {
            EXPECT_EQ(restarted->getInt(keys::LevelCash), 500);
            ++both;
        } else {
            EXPECT_EQ(total, 1000);
            ++none;
        }
        if (finished) break;
    }
    storefaults::reset();
    EXPECT_GT(none, 0);
    EXPECT_GT(both, 0);
}

}  // namespace
}  // namespace wf
