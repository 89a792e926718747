// A data folder the game cannot write (read-only, or on a full disk) at start: the saved profile
// and balance still count, the player is told once that progress is not being saved (the log
// headless, a notice in the window), and the file stays as it was. Root ignores permission bits,
// so the store's fault switch (WF_STORE_FAULT) plays the folder.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/store/pref_store.h"
#include "platform/store/store_faults.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

namespace fs = std::filesystem;
using testing::runProcess;
using testing::TempDir;

const std::string kBin = WF_BINARY;

// Binary mode keeps the comparison byte for byte. A file that cannot be opened yields an empty
// string, so a saved file that disappeared during a run would not match the bytes taken before it.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A player who has saved a profile and has 2400 in the bank.
fs::path savedPlayer(const TempDir& dir) {
    const fs::path data = dir / "data";
    // The store is opened here in the test's own process; the fault is handed only to the child
    // runs, so this save is a real one on a writable folder. The four values set below are the "4
    // saved values" the headless test looks for in the log, so adding a key here means changing
    // that text too.
    auto s = PrefStore::open(data / PrefStore::kFileName);
    s->setString("UserName", "Ana");
    s->setString("CompanyName", "Blue Line");
    s->setInt("SelectedIndex", 1);
    s->setInt("sco", 2400);
    s->save();
    return data;
}

const char* kFaults[] = {"read-only-folder", "full-disk"};

TEST(UnwritableFolder, HeadlessKeepsTheProfileAndBalanceAndSaysSoOnce) {
    for (const char* fault : kFaults) {
        SCOPED_TRACE(fault);
        TempDir dir;
        const fs::path data = savedPlayer(dir);
        // Taken before the run, so that any rewrite by the faulted game shows as a difference
        // afterwards.
        const std::string before = bytesOf(data / PrefStore::kFileName);
        // The profile panel stays hidden because the saved names were read. Claiming the reward
        // then lifts sco from 2400 to 2700, which shows that changes still work in memory during
        // the run although the file must not move.
        auto script = dir.write("s.wfs",
                                "wait 0.5\n"
                                "expect hidden /Canvas/ProfilePanel\n"
                                "expect visible /Canvas/MainMenuPanel\n"
                                "expect pref sco 2400\n"
                                "expect pref UserName Ana\n"
                                "call SevenDayRewards.ClaimDay1\n"
                                "expect pref sco 2700\n");
        auto r = runProcess(kBin,
                            {"--headless", "--data-dir", data.string(), "--scene", "MainMenu",
                             "--script", script.string()},
                            {{storefaults::kEnvironmentSwitch, fault}});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        size_t lines = 0;
        // Counts the "[store]" marks in the log. Stepping one character past each hit lets the
        // next find move on; at npos the condition fails before the step is taken.
        for (size_t at = 0; (at = r.err.find("[store]", at)) != std::string::npos; ++at) ++lines;
        EXPECT_EQ(lines, 1u) << r.err;
        EXPECT_NE(
            r.err.find("running in memory with its 4 saved values, changes will not be saved"),
            std::string::npos)
            << r.err;
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not the raw
        // bytes of both files.
        EXPECT_TRUE(bytesOf(data / PrefStore::kFileName) == before) << "the file changed";
        // Each name containing "corrupt" adds one. Zero shows that the store did not set the file
        // aside as damaged just because it could not write.
        int aside = 0;
        for (auto& e : fs::directory_iterator(data))
            aside += e.path().filename().string().find("corrupt") != std::string::npos;
        EXPECT_EQ(aside, 0);
    }
}

// Share of the bottom strip's pixels in the notice's amber.
double amberAtTheBottom(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    // The last argument makes stb return three bytes per pixel whatever the PNG holds, which the
    // stride of 3 below depends on; n only receives the file's own channel count.
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    if (!px) return -1;
    long hits = 0, all = 0;
    // The strip is 300 pixels wide, centred, and 40 high, 12000 pixels in all. The picture must be
    // at least that large for the indexes to stay inside it.
    for (int y = h - 40; y < h; ++y)
        for (int x = w / 2 - 150; x < w / 2 + 150; ++x, ++all) {
            const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
            // Amber means strong red, middling green and little blue: (200, 110, 30) counts, while
            // a grey (200, 200, 200) fails on green and blue.
            hits += p[0] > 160 && p[1] > 80 && p[1] < 140 && p[2] < 60;
        }
    stbi_image_free(px);
    return all ? double(hits) / double(all) : 0;
}

TEST(UnwritableFolder, TheWindowShowsANoticeOnlyWhileNothingIsSaved) {
    struct Case {
        const char* fault;
        bool notice;
    } cases[] = {{"", false}, {"read-only-folder", true}, {"full-disk", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        const fs::path data = savedPlayer(dir);
        const fs::path shot = dir / "shot.png";
        // The offscreen and dummy drivers let the windowed path run without a display or a sound
        // device, and LP_NUM_THREADS limits Mesa's software renderer to two threads.
        auto r = runProcess(kBin,
                            {"--data-dir", data.string(), "--scene", "MainMenu", "--frames", "10",
                             "--screenshot", shot.string()},
                            {{"SDL_VIDEODRIVER", "offscreen"},
                             {"SDL_AUDIODRIVER", "dummy"},
                             {"ASAN_OPTIONS", "detect_leaks=0"},
                             {"LP_NUM_THREADS", "2"},
                             {storefaults::kEnvironmentSwitch, c.fault}});
        // This has to come before the check for 0, or a machine without GL would fail. The skip
        // leaves the whole test, so the remaining cases are not run either.
        if (r.exitCode == 3) GTEST_SKIP() << "no GL context on this machine: " << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const double amber = amberAtTheBottom(shot);
        // The limits lie far apart, so neither text inside the notice nor a few stray pixels
        // decide the result: of 12000 pixels, more than 3600 must be amber with a notice and fewer
        // than 240 without.
        if (c.notice) {
            EXPECT_GT(amber, 0.3) << "no notice at the bottom of the screen";
        } else {
            EXPECT_LT(amber, 0.02) << "a notice while saving works";
        }
    }
}

}  // namespace
}  // namespace wf
