// Batches: writes that belong together reach the file together or not at all, whether the
// process dies between them, the disk fails under them, or the code throws in the middle.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <random>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/store/pref_store.h"
#include "platform/store/store_faults.h"
#include "tests/platform/store/store_test_support.h"

namespace wf {
namespace {

namespace fs = std::filesystem;
using testing::copyAsKilled;
using testing::integrityOf;
using testing::storeFile;
using testing::TempDir;

struct FaultsOff {
    FaultsOff() { storefaults::reset(); }
    ~FaultsOff() { storefaults::reset(); }
};

// A claim-like group: the day counter, its time and the pay.
void writeGroup(PrefStore& s, int day) {
    auto batch = s.batch();
    s.setInt("CurrentDay", day);
    s.setString("LastClaimTime", "2026-12-2" + std::to_string(day) + "T08:00:00");
    s.save();  // asked for inside: runs once, after the commit
    s.setInt("sco", s.getInt("sco") + 300 * day);
    EXPECT_TRUE(batch.commit());
}

enum class Seen { None, All, Partial };

Seen groupIn(PrefStore& s, int day, int scoBefore) {
    const bool d = s.getInt("CurrentDay") == day;
    const bool t = s.getString("LastClaimTime") == "2026-12-2" + std::to_string(day) + "T08:00:00";
    const bool p = s.getInt("sco") == scoBefore + 300 * day;
    if (d && t && p) return Seen::All;
    if (!d && !t && !p) return Seen::None;
    return Seen::Partial;
}

TEST(PrefStoreBatch, CommitsTogetherNestsAndSavesOnce) {
    TempDir dir;
    {
        auto s = PrefStore::open(storeFile(dir));
        writeGroup(*s, 1);
        auto outer = s->batch();
        {
            auto inner = s->batch();
            s->setInt("Vehicle2", 1);
            EXPECT_TRUE(inner.commit());  // joins the outer one
        }
        s->setInt("sco", 100);
        s->deleteKey("LastClaimTime");
        EXPECT_TRUE(outer.commit());
        EXPECT_EQ(s->getInt("Vehicle2"), 1);
    }
    auto s = PrefStore::open(storeFile(dir));
    EXPECT_EQ(s->getInt("CurrentDay"), 1);
    EXPECT_EQ(s->getInt("Vehicle2"), 1);
    EXPECT_EQ(s->getInt("sco"), 100);
    EXPECT_FALSE(s->has("LastClaimTime"));
}

TEST(PrefStoreBatch, ABatchLeftWithoutCommitRollsBackMemoryAndFile) {
    TempDir dir;
    auto s = PrefStore::open(storeFile(dir));
    s->setInt("sco", 500);
    s->setInt("Vehicle1", 0);
    try {
        auto batch = s->batch();
        s->setInt("sco", 200);
        s->setInt("Vehicle1", 1);
        s->setString("new", "x");
        throw std::runtime_error("missing content in the middle of a purchase");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s->getInt("sco"), 500);
    EXPECT_EQ(s->getInt("Vehicle1"), 0);
    EXPECT_FALSE(s->has("new"));
    {
        // An inner batch dropped without commit spoils the whole group.
        auto outer = s->batch();
        s->setInt("sco", 1);
        {
            auto inner = s->batch();
            s->setInt("Vehicle1", 1);
        }
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_EQ(s->getInt("sco"), 500);
    TempDir copyDir;
    auto copy = PrefStore::open(copyAsKilled(storeFile(dir), copyDir));
    EXPECT_EQ(copy->getInt("sco"), 500);
    EXPECT_EQ(copy->getInt("Vehicle1"), 0);
    EXPECT_FALSE(copy->has("new"));
    // Writes after a rollback work as before.
    EXPECT_TRUE(s->setInt("sco", 7));
}

// The process stops dead after its k-th write, for every k the group's commit makes: the copy
// of the files as they are then holds the whole group or none of it.
TEST(PrefStoreBatch, AKillAtAnyWriteOfTheCommitLeavesAllOrNone) {
    FaultsOff faults;
    int sawNone = 0, sawAll = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE("kill after write " + std::to_string(k));
        TempDir dir;
        auto s = PrefStore::open(storeFile(dir));
        s->setInt("sco", 40);
        s->save();
        storefaults::reset();
        storefaults::setWriteBudget(k, storefaults::AfterBudget::Freeze);
        writeGroup(*s, 3);
        const bool finished = storefaults::writesRefused() == 0;
        storefaults::reset();
        TempDir after;
        const fs::path copy = copyAsKilled(storeFile(dir), after);
        auto reopened = PrefStore::open(copy);
        const Seen seen = groupIn(*reopened, 3, 40);
        ASSERT_NE(seen, Seen::Partial) << reopened->toJson();
        sawNone += seen == Seen::None;
        sawAll += seen == Seen::All;
        reopened.reset();
        ASSERT_EQ(integrityOf(copy), "ok");
        if (finished) break;
        ASSERT_LT(k, 200) << "the commit never finished";
    }
    EXPECT_GT(sawNone, 0);
    EXPECT_GT(sawAll, 0);
}

// A disk that fails at the k-th write: the commit says so, the file has none of the group,
// memory has all of it, and once the disk works the next write brings the file level.
TEST(PrefStoreBatch, AFailingWriteInsideLeavesTheFileWithNoneAndMemoryWithAll) {
    FaultsOff faults;
    int failures = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE("fail from write " + std::to_string(k));
        TempDir dir;
        auto s = PrefStore::open(storeFile(dir));
        s->setInt("sco", 40);
        LogCapture log;
        storefaults::reset();
        storefaults::setWriteBudget(k, storefaults::AfterBudget::Fail);
        auto batch = s->batch();
        s->setInt("CurrentDay", 3);
        s->setString("LastClaimTime", "2026-12-23T08:00:00");
        s->setInt("sco", s->getInt("sco") + 900);
        const bool committed = batch.commit();
        const bool withinBudget = storefaults::writesRefused() == 0;
        storefaults::reset();
        if (withinBudget) {
            EXPECT_TRUE(committed);
            break;
        }
        ++failures;
        EXPECT_FALSE(committed);
        EXPECT_EQ(groupIn(*s, 3, 40), Seen::All);
        EXPECT_NE(s->notice(), "");
        EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
        {
            TempDir copyDir;
            auto copy = PrefStore::open(copyAsKilled(storeFile(dir), copyDir));
            EXPECT_EQ(groupIn(*copy, 3, 40), Seen::None) << copy->toJson();
        }
        EXPECT_TRUE(s->setFloat("Music", 0.5f));
        EXPECT_EQ(s->notice(), "");
        TempDir copyDir;
        auto copy = PrefStore::open(copyAsKilled(storeFile(dir), copyDir));
        EXPECT_EQ(groupIn(*copy, 3, 40), Seen::All) << copy->toJson();
    }
    EXPECT_GT(failures, 0);
}

// The same with real SIGKILLs at random moments, against a child committing groups in a loop.
TEST(PrefStoreBatch, GroupsSurviveRandomSigkillsWhole) {
    unsigned seed = std::random_device{}();
    std::cout << "[ seed     ] " << seed << std::endl;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pause(0, 4000);
    TempDir dir;
    int highest = 0;
    for (int round = 0; round < 30; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            close(fds[0]);
            auto s = PrefStore::open(storeFile(dir));
            for (int i = s->getInt("n") + 1;; ++i) {
                auto batch = s->batch();
                s->setInt("a", i);
                s->setString("b", std::to_string(i));
                s->setInt("n", i);
                if (i % 5 == 0) s->save();
                if (!batch.commit()) _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
            }
        }
        close(fds[1]);
        // The random moment counts from the child's first commit: on a busy machine opening the
        // store can take longer than the whole pause, and the kill would never meet a commit.
        int i;
        if (read(fds[0], &i, sizeof i) == sizeof i) highest = std::max(highest, i);
        usleep(useconds_t(pause(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], &i, sizeof i) == sizeof i) highest = std::max(highest, i);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        auto s = PrefStore::open(storeFile(dir));
        const int n = s->getInt("n");
        ASSERT_GE(n, highest) << "a committed group was lost";
        ASSERT_EQ(s->getInt("a"), n);
        ASSERT_EQ(s->getString("b"), n ? std::to_string(n) : "");
        s.reset();
        ASSERT_EQ(integrityOf(storeFile(dir)), "ok");
    }
    EXPECT_GT(highest, 0);
}

}  // namespace
}  // namespace wf
