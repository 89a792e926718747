// Web links: handed to xdg-open by argv, reaped when it finishes, and a player told when the
// machine cannot open them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/device/device.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

// PATH for one test, restored afterwards.
class PathFor {
  public:
    explicit PathFor(const std::string& path) {
        if (const char* p = std::getenv("PATH")) old_ = p;
        setenv("PATH", path.c_str(), 1);
    }
    ~PathFor() { setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

// Whether this process has any child left, finished or not, without reaping it.
bool anyChild() {
    siginfo_t info{};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

std::string fakeOpener(testing::TempDir& dir, int exitCode) {
    auto bin = dir / "bin";
    std::filesystem::create_directories(bin);
    auto script = bin / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir / "opened").string()
                          << "\"\nexit " << exitCode << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return bin.string() + ":/usr/bin:/bin";
}

TEST(Links, AnOpenedLinkLeavesNoZombieBehind) {
    ASSERT_FALSE(anyChild()) << "the test starts with no children";
    testing::TempDir dir;
    PathFor path(fakeOpener(dir, 0));
    Device d;
    d.setLinksEnabled(true);
    const std::string url = "https://example.org/a b?x=1;rm -rf";  // refused: a space
    EXPECT_FALSE(d.openLink(url));
    ASSERT_TRUE(d.openLink("https://example.org/page?x=1;y=$(id)"));
    // The opener finishes at once; within a few frames nothing of it is left.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        d.tickFrame(1.0 / 60);
        gone = !anyChild() && d.linksRunning() == 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "xdg-open was left a zombie (or still running)";
    std::ifstream in(dir / "opened");
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "https://example.org/page?x=1;y=$(id)") << "one argument, no shell";
    EXPECT_EQ(d.playerNotice(), "");
}

TEST(Links, WithoutXdgOpenOrABrowserThePlayerIsTold) {
    testing::TempDir dir;
    {
        PathFor path((dir / "empty").string());
        Device d;
        d.setLinksEnabled(true);
        LogCapture log;
        EXPECT_FALSE(d.openLink("https://example.org/rate"));
        EXPECT_NE(d.playerNotice().find("xdg-open is not installed (package xdg-utils)"),
                  std::string::npos)
            << d.playerNotice();
        EXPECT_NE(d.playerNotice().find("https://example.org/rate"), std::string::npos);
        EXPECT_TRUE(log.contains("xdg-utils"));
        // Shown for a few seconds of real time, then gone.
        for (int i = 0; i < int(Device::kNoticeSeconds * 60) + 1; ++i) d.tickFrame(1.0 / 60);
        EXPECT_EQ(d.playerNotice(), "");
    }
    {
        PathFor path(fakeOpener(dir, 3));  // xdg-open's "no program for it"
        Device d;
        d.setLinksEnabled(true);
        ASSERT_TRUE(d.openLink("https://example.org/more"));
        for (int i = 0; i < 500 && d.linksRunning() > 0; ++i) {
            d.tickFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(d.playerNotice().find("could not be opened"), std::string::npos)
            << d.playerNotice();
    }
}

}  // namespace
}  // namespace wf
