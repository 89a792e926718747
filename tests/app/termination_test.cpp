// SIGTERM or SIGINT to a headless game: it quits at the end of the frame and exits 0, its saved
// values kept, the folder free for the next copy. It used to die on the signal's default action.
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

TEST(Termination, ASignalEndsAHeadlessRunCleanly) {
    const std::string bin = WF_BINARY;
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        testing::TempDir dir;
        const std::string data = (dir / "data").string();
        const pid_t game = fork();
        ASSERT_GE(game, 0);
        if (game == 0) {
            execl(bin.c_str(), bin.c_str(), "--headless", "--data-dir", data.c_str(), nullptr);
            _exit(127);
        }
        // Running once its process id is in the folder's lock file.
        const fs::path lockFile = fs::path(data) / DataDirLock::kFileName;
        std::string holder;
        for (int i = 0; i < 500 && holder != std::to_string(game); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ifstream in(lockFile);
            in >> holder;
        }
        ASSERT_EQ(holder, std::to_string(game));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(game, sig);
        int status = 0;
        waitpid(game, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The next copy opens the same folder at once.
        auto r = testing::runProcess(bin, {"--headless", "--data-dir", data, "--frames", "2"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

}  // namespace
}  // namespace wf
