// One game per data folder: a second copy on the same folder is refused with a message naming
// the folder and the first copy, in a window as headless, and the folder is free again once the
// first copy is gone, however it ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/store/data_dir_lock.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

namespace fs = std::filesystem;
using testing::runProcess;
using testing::TempDir;

const std::string kBin = WF_BINARY;

TEST(OneGamePerFolder, TheLockIsExclusiveAndEndsWithItsHolder) {
    TempDir dir;
    std::string error;
    auto first = DataDirLock::acquire(dir.path(), error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(first->held());
    EXPECT_FALSE(DataDirLock::acquire(dir.path(), error));
    EXPECT_NE(error.find("already running on the data folder " + dir.path().string()),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("process " + std::to_string(getpid())), std::string::npos) << error;
    first.reset();
    EXPECT_TRUE(DataDirLock::acquire(dir.path(), error)) << error;
}

TEST(OneGamePerFolder, ASecondCopyIsRefusedHeadlessAndInAWindow) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        execl(kBin.c_str(), kBin.c_str(), "--headless", "--data-dir", data.c_str(), nullptr);
        _exit(127);
    }
    // The first copy holds the folder once its process id is in the lock file.
    const fs::path lockFile = fs::path(data) / DataDirLock::kFileName;
    std::string holder;
    for (int i = 0; i < 500 && holder != std::to_string(first); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(lockFile);
        in >> holder;
    }
    ASSERT_EQ(holder, std::to_string(first));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"Headless", {"--headless", "--data-dir", data, "--frames", "5"}, {}},
        {"Window", {"--data-dir", data, "--frames", "5"}, {{"SDL_VIDEODRIVER", "offscreen"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = runProcess(kBin, c.args, c.env);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("another copy of Wayfare (process " + std::to_string(first) +
                             ") is already running on the data folder " + data),
                  std::string::npos)
            << r.err;
    }
    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    auto r = runProcess(kBin, {"--headless", "--data-dir", data, "--frames", "5"});
    EXPECT_EQ(r.exitCode, 0) << "the folder stayed locked after its game was killed\n" << r.err;
}

}  // namespace
}  // namespace wf
