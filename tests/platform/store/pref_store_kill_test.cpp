// A game killed at any moment (crash, SIGKILL, power button on a handheld) keeps every
// preference write that had returned, and leaves a file that passes the integrity check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/pref_store.h"
#include "tests/platform/store/store_test_support.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

using testing::integrityOf;
using testing::storeFile;
using testing::TempDir;

std::string keyFor(int32_t i) {
    std::string key = "k";  // appended, not "k" + ..., which trips a false -Wrestrict in g++ 12
    key += std::to_string(i);
    return key;
}

// Exit codes of a child that stopped on its own instead of being killed.
constexpr int kChildNotPersistent = 2;
constexpr int kChildWriteFailed = 3;

// Tells the parent 0 once open, then writes "k<i>" = i, then "n" = i, then tells the parent i;
// now and then saves, so kills also land inside checkpoints. Never returns.
[[noreturn]] void writeUntilKilled(const fs::path& file, int reportFd, pid_t parent) {
    // Should the test binary die first, the child must not write forever.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    auto store = PrefStore::open(file);
    if (!store->persistent()) _exit(kChildNotPersistent);
    const int32_t opened = 0;
    if (write(reportFd, &opened, sizeof opened) != sizeof opened) _exit(1);
    for (int32_t i = store->getInt("n") + 1;; ++i) {
        if (!store->setInt(keyFor(i), i) || !store->setInt("n", i)) {
            _exit(kChildWriteFailed);
        }
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(1);
        if (i % 97 == 0 && !store->save()) _exit(kChildWriteFailed);
    }
}

TEST(PrefStoreKill, EveryReturnedWriteSurvivesSigkill) {
    unsigned seed = std::random_device{}();
    if (const char* s = std::getenv("WF_STORE_KILL_SEED")) seed = std::stoul(s);
    std::cout << "[ seed     ] WF_STORE_KILL_SEED=" << seed << std::endl;
    SCOPED_TRACE("WF_STORE_KILL_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    // Every fourth kill comes at any moment after fork, open included. The others wait until
    // the child has reported a random number of writes, then a random pause more, so they land
    // inside the write loop however slow a loaded machine makes the child.
    std::uniform_int_distribution<int> earlyMicros(0, 3000), pauseMicros(0, 500);
    std::uniform_int_distribution<size_t> writesFirst(1, 150);

    TempDir dir;
    constexpr int kKills = 60;
    std::vector<int32_t> reported;  // every i the child said had returned, over all lives
    int32_t highest = 0;
    int killsMidWrite = 0;

    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writeUntilKilled(storeFile(dir), fds[1], parent);
        }
        close(fds[1]);
        std::string buffer;
        char chunk[4096];
        ssize_t n;
        const bool anyMoment = round % 4 == 0;
        if (anyMoment) {
            usleep(static_cast<useconds_t>(earlyMicros(rng)));
        } else {
            // The "opened" mark plus that many reports; EOF means the child died by itself.
            const size_t want = (1 + writesFirst(rng)) * sizeof(int32_t);
            while (buffer.size() < want && (n = read(fds[0], chunk, sizeof chunk)) > 0) {
                buffer.append(chunk, size_t(n));
            }
            usleep(static_cast<useconds_t>(pauseMicros(rng)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        // Everything the child reported before dying is still in the pipe.
        const size_t before = reported.size();
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0) buffer.append(chunk, size_t(n));
        close(fds[0]);
        for (size_t off = 0; off + sizeof(int32_t) <= buffer.size(); off += sizeof(int32_t)) {
            int32_t i;
            std::memcpy(&i, buffer.data() + off, sizeof i);
            if (i == 0) continue;  // the "opened" mark
            reported.push_back(i);
            highest = std::max(highest, i);
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child stopped by itself, status " << status;
        if (!anyMoment) {
            ASSERT_GT(reported.size(), before) << "this kill was meant to land while writing";
        }
        killsMidWrite += reported.size() > before;

        LogCapture log;
        auto store = PrefStore::open(storeFile(dir));
        ASSERT_TRUE(store->persistent()) << log.dump();
        ASSERT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warn), 0) << log.dump();
        const int n_ = store->getInt("n");
        ASSERT_GE(n_, highest) << "the counter went back";
        // Writes are ordered: "n" = i is only written after "k<i>".
        if (n_ > 0) {
            ASSERT_EQ(store->getInt(keyFor(n_), -1), n_);
        }
        int missing = 0;
        int32_t firstMissing = 0;
        for (int32_t i : reported) {
            if (store->getInt(keyFor(i), -1) != i && missing++ == 0) firstMissing = i;
        }
        ASSERT_EQ(missing, 0) << "lost returned writes, first k" << firstMissing;
        store.reset();
        ASSERT_EQ(integrityOf(storeFile(dir)), "ok");
    }
    std::cout << "[ kills    ] " << kKills << " kills, " << killsMidWrite << " while writing, "
              << reported.size() << " returned writes checked" << std::endl;
    EXPECT_GE(killsMidWrite, kKills * 3 / 4);
}

}  // namespace
}  // namespace wf
