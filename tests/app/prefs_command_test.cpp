// `wayfare prefs` only looks: beside a running game it leaves the game's WAL and locks alone, and
// when it cannot read the store it says why and exits non-zero, changing nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/store/pref_store.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

namespace fs = std::filesystem;
using testing::runProcess;
using testing::TempDir;

// Runs the prefs command of the game binary as a separate process and checks its exit code, its
// output and what it does to the folder. The first test forks a child that keeps a PrefStore open
// while the command reads the same file; a pipe each way makes the two sides take turns, and the
// store is reopened once the child is dead. The second test gives the command paths it cannot read
// and compares the folder's listing before and after.
const std::string kBin = WF_BINARY;

// Descriptors of `pid` that point at deleted files: what the old prefs left the game with.
int deletedFilesOpenBy(pid_t pid) {
    // Linux ends the link of an unlinked but open file with "(deleted)", so a store file removed
    // under the game still shows here. The match on prefs.sqlite also takes in the -wal and -shm
    // files.
    int deleted = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::string target = fs::read_symlink(e.path(), ec).string();
        if (target.find("prefs.sqlite") != std::string::npos &&
            target.find("(deleted)") != std::string::npos)
            ++deleted;
    }
    return deleted;
}

TEST(PrefsCommand, BesideARunningGameLeavesItsWalAndItsNextWriteSurvivesAKill) {
    TempDir dir;
    const fs::path file = dir.path() / PrefStore::kFileName;
    // In each pair, [0] is the end to read from and [1] the end to write to.
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    // Taken before the fork, so the child can tell its real parent from whichever process adopts
    // an orphan.
    const pid_t parent = getpid();
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        // The game's side: a store with a saved value, then one more write after prefs ran.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after the prctl call; one that died
        // earlier shows as a changed parent id.
        if (getppid() != parent) _exit(1);
        auto store = PrefStore::open(file);
        char c = store->persistent() && store->setInt("sco", 300) && store->save() ? 'r' : 'x';
        // The read blocks until the test has run prefs, so the second write is sure to come after
        // it.
        if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1) _exit(1);
        // No save() follows: setFloat alone has to be enough for the value to outlive the kill.
        c = store->setFloat("Music", 0.25f) ? 'w' : 'x';
        if (write(toParent[1], &c, 1) != 1) _exit(1);
        // Stays alive with the store open, so its destructor never runs and the WAL is not closed
        // in an orderly way.
        pause();
        _exit(0);
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0 instead of blocking forever.
    close(toParent[1]);
    close(toChild[0]);
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'r');

    auto r = runProcess(kBin, {"prefs", "--data-dir", dir.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "{\"sco\": 300}\n");
    // SQLite removes both files when the last connection closes, and the game's connection is
    // still open here.
    EXPECT_TRUE(fs::exists(file.string() + "-wal")) << "prefs deleted the game's WAL";
    EXPECT_TRUE(fs::exists(file.string() + "-shm")) << "prefs deleted the game's WAL index";
    EXPECT_EQ(deletedFilesOpenBy(game), 0);

    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'w');
    kill(game, SIGKILL);
    int status = 0;
    // Waits until the process is really gone, and its file locks with it, before the store is
    // opened again.
    waitpid(game, &status, 0);
    close(toParent[0]);
    close(toChild[1]);
    auto store = PrefStore::open(file);
    EXPECT_EQ(store->getInt("sco"), 300);
    EXPECT_FLOAT_EQ(store->getFloat("Music", -1), 0.25f) << "the write after prefs was lost";
}

TEST(PrefsCommand, WhatCannotBeReadExitsNonZeroWithTheReasonAndStaysAsItWas) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& data);
        const char* says;
    } cases[] = {
        {"StoreIsADirectory",
         [](const fs::path& d) { fs::create_directories(d / PrefStore::kFileName); },
         "is a directory"},
        {"DataFolderIsAFile",
         [](const fs::path& d) {
             fs::create_directories(d.parent_path());
             // The temporary stream is closed at the end of the statement, so the file is complete
             // before prefs starts.
             std::ofstream(d) << "x";
         },
         "is not a folder"},
        {"Garbage",
         [](const fs::path& d) {
             fs::create_directories(d);
             std::ofstream(d / PrefStore::kFileName) << std::string(5000, 'g');
         },
         "cannot be read as a store"},
        {"AnotherProgramsFile",
         [](const fs::path& d) {
             fs::create_directories(d);
             std::ofstream(d / PrefStore::kFileName) << "SQLite format 3" << std::string(100, '\0');
         },
         "cannot be read as a store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir.path() / "data";
        c.make(data);
        // Compares paths only: an entry that is added, removed or renamed shows, changed contents
        // do not.
        auto listing = [&] {
            std::vector<std::string> names;
            for (auto& e : fs::recursive_directory_iterator(dir.path())) names.push_back(e.path());
            return names;
        };
        const auto before = listing();
        auto r = runProcess(kBin, {"prefs", "--data-dir", data.string()});
        EXPECT_NE(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(listing(), before) << "prefs changed the folder";
    }
}

}  // namespace
}  // namespace wf
