// The wayfare binary from the outside: options, exit codes, the data directory and prefs dump.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/store/pref_store.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace wf {
namespace {

using testing::runProcess;
using testing::TempDir;

// The path is fixed at build time through a macro; each test starts this executable as a separate
// process and sees only its exit code, output and files.
const std::string kBin = WF_BINARY;

// Each row is one command line. The expected texts are looked for as parts of the output, so
// wording around them may change without breaking the test.
TEST(Binary, OptionsAndExitCodes) {
    struct Case {
        std::vector<std::string> args;
        // In these rows 0 is a request that was answered and 2 an option or value that was
        // refused.
        int exitCode;
        const char* inOut;
        const char* inErr;
    } cases[] = {
        {{"--help"}, 0, "--data-dir DIR", ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"--seed", "x"}, 2, "", "--seed wants a whole number"},
        {{"--script"}, 2, "", "--script needs a value"},
        {{"--ads", "maybe"}, 2, "", "--ads wants fill, nofill or fail"},
        {{"--weather", "fog"}, 2, "", "--weather wants snow, rain or sun, not 'fog'"},
        {{"--headless", "--clock", "yesterday", "--frames", "1"},
         2,
         "",
         "--clock wants a local time"},
        {{"--version"}, 0, "wayfare " WF_VERSION_TEXT, ""},
        {{"--headless", "--content", "/nonexistent", "--frames", "1"},
         2,
         "",
         "looked in /nonexistent;"},
        {{"--headless", "--content-dir", "/nonexistent", "--frames", "1"},
         2,
         "",
         "looked in /nonexistent;"},
        {{"--headless", "--clock", "2300-01-01T00:00:00", "--frames", "1"},
         2,
         "",
         "the year 2300 is outside the clock's range (1970 to 2200)"},
        {{"--headless", "--clock", "1600-01-01T00:00:00", "--frames", "1"},
         2,
         "",
         "the year 1600 is outside the clock's range"},
        {{"--headless", "--scene", "Nowhere", "--frames", "1"},
         2,
         "",
         "scene 'Nowhere' is not in the scene list"},
    };
    // One temporary data directory serves all rows and keeps the runs out of the user's own saved
    // data.
    TempDir data;
    for (auto& c : cases) {
        // Goes in front of the row's arguments, so that a row ending in a bare --script really
        // ends the command line and finds no value after it.
        std::vector<std::string> args{"--data-dir", data.path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = runProcess(kBin, args);
        SCOPED_TRACE(c.args[0]);
        // The child's error text is printed on a mismatch, as the exit code alone would not tell
        // what it objected to.
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
}

// Covers scripts that cannot be run at all: a folder, files with nothing to execute, a device, a
// missing file and an option standing where the path belongs.
TEST(Binary, AScriptThatIsNoScenarioIsAnError) {
    TempDir dir;
    auto empty = dir.write("empty.wfs", "");
    // Holds a plain comment, a blank line and an indented comment, so all three have to count as
    // nothing to run.
    auto comments = dir.write("comments.wfs", "# only a note\n\n   # and another\n");
    // A folder with a script's extension exists and has a fitting name, so only a look at its type
    // can turn it down.
    std::filesystem::create_directories(dir / "folder.wfs");
    const struct {
        std::vector<std::string> args;
        const char* inErr;
    } cases[] = {
        {{"--script", (dir / "folder.wfs").string()}, "folder.wfs: it is a folder"},
        {{"--script", empty.string()}, "empty.wfs: the script has no lines to run"},
        {{"--script", comments.string()}, "comments.wfs: the script has no lines to run"},
        {{"--script", "/dev/null"}, "cannot read script /dev/null: not a regular file"},
        {{"--script", (dir / "none.wfs").string()}, "none.wfs: no such file"},
        {{"--script", "--offline"}, "option --script needs a value, not the option '--offline'"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args{"--headless", "--data-dir", (dir / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = runProcess(kBin, args);
        // The last argument is what differs between rows; the first is --script in each.
        SCOPED_TRACE(c.args.back());
        // The same code as for a bad option. A script that starts and then fails gives 1, as the
        // next test shows.
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
}

TEST(Binary, ScriptExitCodeNamesTheFailingLine) {
    TempDir dir;
    // The data directory is new, so the score entry is absent and the last line passes.
    auto good = dir.write("good.wfs", "wait 0.5\nexpect scene Startup\nexpect nopref sco\n");
    // The first line succeeds and the second fails, which is why the message must carry :2: after
    // the path.
    auto bad = dir.write("bad.wfs", "wait 0.1\nexpect pref sco 10\n");
    auto r = runProcess(
        kBin, {"--headless", "--script", good.string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = runProcess(kBin,
                   {"--headless", "--script", bad.string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("script failed: " + bad.string() +
                         ":2: expect pref sco 10: pref 'sco' is absent"),
              std::string::npos)
        << r.err;
}

TEST(Binary, StoreLivesInXdgDataHomeAndPrefsPrintsIt) {
    TempDir dir;
    auto quit = dir.write("quit.wfs", "quit\n");
    // No --data-dir is given, so the environment variable alone decides where the store goes.
    auto r = runProcess(kBin, {"--headless", "--script", quit.string()},
                        {{"XDG_DATA_HOME", dir.path().string()}});
    // Stops the test here, since everything below needs the store this run creates.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto file = dir.path() / "wayfare" / PrefStore::kFileName;
    ASSERT_TRUE(std::filesystem::exists(file));
    {
        // The inner block closes the store before the next process opens the same file.
        auto store = PrefStore::open(file);
        store->setInt("sco", 250);
        // The quotes inside the name check that the dump escapes them.
        store->setString("UserName", "Ana \"the driver\"");
        store->save();
    }
    r = runProcess(kBin, {"prefs"}, {{"XDG_DATA_HOME", dir.path().string()}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"sco\": 250"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("UserName": "Ana \"the driver\"")"), std::string::npos) << r.out;
    // --data-dir wins over the environment.
    r = runProcess(kBin, {"prefs", "--data-dir", (dir / "elsewhere").string()},
                   {{"XDG_DATA_HOME", dir.path().string()}});
    // Compared whole: the other directory has no entries, so a single value from the environment's
    // store would show up here.
    EXPECT_EQ(r.out, "{}\n");
}

TEST(Binary, ACorruptStoreIsMovedAsideAndTheGameGoesOn) {
    TempDir dir;
    // Plain text under the store's own file name, in place before the first run, so the game meets
    // it on opening.
    auto store = dir.write("data/prefs.sqlite", "this is not a database, just some words");
    auto script = dir.write("s.wfs", "wait 0.2\nexpect nopref sco\n");
    auto r = runProcess(
        kBin, {"--headless", "--script", script.string(), "--data-dir", (dir / "data").string()});
    // Success also needs the script's nopref line to pass, so the game must be running on a usable
    // store without the entry.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The player has to be told which file was affected, so the full path must appear in the error
    // output.
    EXPECT_NE(r.err.find(store.string()), std::string::npos) << r.err;
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "data"))
        aside += e.path().filename().string().starts_with("prefs.sqlite.corrupt-");
    // Exactly one: the damaged file is kept under a new name, and a single run does not set aside
    // a second.
    EXPECT_EQ(aside, 1);
}

}  // namespace
}  // namespace wf
