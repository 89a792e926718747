// PrefStore when the file or the disk is not what it should be: damaged files are moved aside,
// unusable places fall back to memory, and failing writes say so once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/pref_store.h"
#include "platform/store/store_faults.h"
#include "tests/platform/store/store_test_support.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

using testing::integrityOf;
using testing::storeFile;
using testing::TempDir;

// A file that cannot be opened gives an empty string, the same as an empty file, so callers that
// need real content assert that the result is not empty. Binary mode keeps the bytes exact for the
// later comparisons.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, and creates the file even for zero bytes. The stream closes on
// return, so a store opened right afterwards sees all of it. The parent directory must already
// exist.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a healthy store big enough to span many pages, fully checkpointed.
std::string healthyStoreBytes() {
    TempDir scratch;
    {
        // The inner block destroys the store before the file is read. With the store still open,
        // recent commits could sit in the "-wal" companion and be missing from the returned bytes.
        auto store = PrefStore::open(storeFile(scratch));
        for (int i = 0; i < 300; ++i) {
            // The 300 values alone are 300 * 120 = 36000 bytes, so the file needs at least nine
            // 4096-byte pages. The letter cycles with the index, which lets other tests predict
            // any value from its key.
            store->setString("route." + std::to_string(i), std::string(120, char('a' + i % 26)));
        }
        store->save();
    }
    return readBytes(storeFile(scratch));
}

// A healthy store that has deleted most of its keys, so its file carries free pages.
std::string freedPagesStoreBytes() {
    TempDir scratch;
    {
        auto store = PrefStore::open(storeFile(scratch));
        for (int i = 0; i < 300; ++i) {
            store->setString("route." + std::to_string(i), std::string(120, 'f'));
        }
        // Keys 0 to 249 go and 50 stay. SQLite puts the emptied pages on the file's free list, and
        // the DamagedFreeListPage case needs at least one such page to damage.
        for (int i = 0; i < 250; ++i) store->deleteKey("route." + std::to_string(i));
        store->save();
    }
    return readBytes(storeFile(scratch));
}

// The same seed gives the same bytes on every run, so a failing case can be repeated. The
// distribution is over int because the standard does not allow char types there; each number is
// then narrowed to one byte.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(byte(rng));
    return out;
}

// Builds a valid SQLite file with a schema that PrefStore did not make. Result codes are not
// checked here: if nothing was written the string comes back empty, which the corrupt-file test
// rejects before it opens anything.
std::string foreignDatabaseBytes(const char* schema) {
    TempDir scratch;
    sqlite3* db = nullptr;
    sqlite3_open(storeFile(scratch).c_str(), &db);
    sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return readBytes(storeFile(scratch));
}

// Gives the time in the layout used in moved-aside names: eight date digits, T, six time digits
// and Z, 16 characters. The fields are fixed in width and run from year to second, so comparing
// two stamps as strings compares them in time.
std::string utcNowStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

// The moved-aside main files in `dir` (companions excluded), sorted.
std::vector<fs::path> asideFiles(const fs::path& dir) {
    // The optional last group accepts a numbered name such as "-1" after the stamp. regex_match
    // must cover the whole name, so a companion ending in "-wal" does not match and is not counted
    // as another moved file.
    static const std::regex name(R"(prefs\.sqlite\.corrupt-\d{8}T\d{6}Z(-\d+)?)");
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), name)) out.push_back(entry.path());
    }
    // directory_iterator gives no fixed order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Damaged files.

struct CorruptCase {
    const char* name;
    // A function rather than ready bytes, so the stores and databases are built when the test body
    // calls it, not when the cases are registered. An empty result means the damage could not be
    // set up.
    std::function<std::string()> bytes;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would show the parameter as raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefStoreCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(PrefStoreCorrupt, IsMovedAsideWithOneErrorAndAFreshStoreStarts) {
    TempDir dir;
    const std::string original = GetParam().bytes();
    // Stops a case whose builder gave up. An empty file would also mislead the rest of the test,
    // because the accepted cases below expect one to be used in place, not moved aside.
    ASSERT_FALSE(original.empty());
    writeBytes(storeFile(dir), original);

    LogCapture log;
    // The two stamps bracket the open, so the time in the moved file's name must lie between them.
    // They count whole seconds, so all three are often equal and the checks allow that.
    const std::string before = utcNowStamp();
    auto store = PrefStore::open(storeFile(dir));
    const std::string after = utcNowStamp();

    ASSERT_TRUE(store);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->path(), storeFile(dir));
    EXPECT_TRUE(store->entries().empty());

    const auto aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    const std::string moved = readBytes(aside[0]);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two binary files; the message
    // gives their sizes instead.
    EXPECT_TRUE(moved == original) << "the moved file must keep its bytes: " << moved.size()
                                   << " bytes now, " << original.size() << " before";
    // Skips the fixed prefix and takes the 16 characters of the stamp, which leaves out a "-1"
    // style suffix if there is one.
    const std::string stamp =
        aside[0].filename().string().substr(strlen("prefs.sqlite.corrupt-"), 16);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);

    const auto lines = log.lines();
    ASSERT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    EXPECT_EQ(log.count(LogLevel::Warn), 0) << log.dump();
    // The assertion on the error count above guarantees at least one line, so back() has something
    // to return. It also requires the error to be the last thing logged by the open.
    const LogLine& line = lines.back();
    EXPECT_EQ(line.category, "store");
    EXPECT_NE(line.text.find(storeFile(dir).string()), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(aside[0].string()), std::string::npos) << line.text;

    // The fresh store works and persists.
    ASSERT_TRUE(store->setInt("fresh", 1));
    // The store must be closed before the second open, so that the value is read from the file and
    // not from the first store's memory. Clearing the log limits the count below to the reopen.
    store.reset();
    log.clear();
    auto reopened = PrefStore::open(storeFile(dir));
    EXPECT_EQ(reopened->getInt("fresh"), 1);
    EXPECT_EQ(reopened->entries().size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    // Still one moved file: the store that replaced the damaged one must not itself be judged
    // damaged when it is opened again.
    EXPECT_EQ(asideFiles(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStoreCorrupt,
    ::testing::Values(
        CorruptCase{"Truncated",
                    [] {
                        std::string b = healthyStoreBytes();
                        // The first page with the database header survives, but it describes a
                        // file about twice as long as what is left, so pages that the tables refer
                        // to are gone.
                        b.resize(b.size() / 2);
                        return b;
                    }},
        CorruptCase{"Zeroed", [] { return std::string(healthyStoreBytes().size(), '\0'); }},
        CorruptCase{"Garbage", [] { return randomBytes(16384, 7); }},
        CorruptCase{"PlainText", [] { return std::string("volume=7\nname=driver\n"); }},
        CorruptCase{"DamagedPage",
                    [] {
                        std::string b = healthyStoreBytes();
                        const std::string noise = randomBytes(4096, 11);
                        // SQLite numbers pages from 1, so page p starts at (p - 1) * 4096 and page
                        // 3 covers bytes 8192 to 12287. The length stays the same, so only the
                        // content gives the damage away.
                        b.replace(2 * 4096, 4096, noise);  // page 3: inside the prefs table
                        return b;
                    }},
        CorruptCase{"DamagedFreeListPage",
                    [] {
                        // Damage that reading the values never meets, only the integrity check.
                        std::string b = freedPagesStoreBytes();
                        // char may be signed, and a byte of 0x80 or more would then turn negative
                        // and spoil the number put together below.
                        const auto at = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
                        // Bytes 32 to 35 of the SQLite header hold the number of the first
                        // free-list trunk page, highest byte first. Bytes 0, 0, 0, 9 would mean
                        // page 9, which starts at offset 8 * 4096 = 32768.
                        const size_t trunk = at(32) << 24 | at(33) << 16 | at(34) << 8 | at(35);
                        // Zero means there is no free list, page 1 is the header page, and the
                        // upper bound keeps the replaced range inside the string. The empty result
                        // then fails the test's own check instead of letting it run on an
                        // undamaged file.
                        if (trunk < 2 || trunk * 4096 > b.size()) return std::string();
                        b.replace((trunk - 1) * 4096, 4096, randomBytes(4096, 13));
                        return b;
                    }},
        CorruptCase{"ForeignPrefsTable",
                    [] {
                        // The file is sound as a database and even has a table called prefs, but
                        // with other columns. An integrity check alone would pass it; only the
                        // shape of the table shows that it is not a preference store.
                        return foreignDatabaseBytes(
                            "CREATE TABLE prefs(name TEXT, blob BLOB); "
                            "INSERT INTO prefs VALUES('a', x'00');");
                    }},
        CorruptCase{"ForeignPrefsTableInCapitals",
                    [] { return foreignDatabaseBytes("CREATE TABLE PREFS(a INTEGER);"); }},
        CorruptCase{"AnotherProgramsDatabase",
                    [] {
                        // There is no prefs table here, yet the database is not empty. That
                        // separates it from the EmptyDatabase case below, which must be adopted:
                        // creating a prefs table here would write into another program's data.
                        return foreignDatabaseBytes(
                            "CREATE TABLE other(x); INSERT INTO other VALUES(1);");
                    }},
        CorruptCase{"AnotherProgramsIndexOnly",
                    [] {
                        return foreignDatabaseBytes(
                            "CREATE TABLE t(x); CREATE INDEX ti ON t(x); DROP TABLE t; "
                            "CREATE TABLE settings(k, v);");
                    }},
        CorruptCase{"PrefsIsAView",
                    [] {
                        // A lookup by name alone would find prefs, but it is a view, and SQLite
                        // does not let a plain INSERT write through a view.
                        return foreignDatabaseBytes(
                            "CREATE TABLE t(x); CREATE VIEW prefs AS SELECT x FROM t;");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStoreCorruptNames, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    TempDir dir;
    const std::string first = randomBytes(5000, 1), second = randomBytes(6000, 2);
    writeBytes(storeFile(dir), first);
    // Resetting the returned pointer closes the new store at once, so the next writeBytes does not
    // change a file under an open connection.
    PrefStore::open(storeFile(dir)).reset();
    writeBytes(storeFile(dir), second);
    PrefStore::open(storeFile(dir)).reset();

    const auto aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    // The two opens often fall in the same second, and then the names can differ only by a suffix.
    // Sorting the contents makes the check independent of which copy got which name.
    std::vector<std::string> contents = {readBytes(aside[0]), readBytes(aside[1])};
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(contents == expected) << "each copy must keep its own bytes";
}

TEST(PrefStoreCorruptCompanions, WalMovesWithTheFileAndIsNeitherMergedNorReplayed) {
    // A damaged store whose WAL still holds a commit: the kind a crash mid-game leaves behind.
    TempDir scratch;
    {
        auto healthy = PrefStore::open(storeFile(scratch));
        for (int i = 0; i < 300; ++i)
            healthy->setString("route." + std::to_string(i), std::string(120, 'r'));
        healthy->save();
    }
    std::string main, wal;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storeFile(scratch).c_str(), &db), SQLITE_OK);
        // Closing the last connection normally copies the WAL into the main file and deletes it.
        // This turns that off for this connection, so the commit below stays in the WAL.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The key "zzzz" sorts after all the "route." keys, so the insert changes pages at the end
        // of the table and not the early page that is damaged below.
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('zzzz', 0, 1, NULL, NULL)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // Both files are read while the connection is open and the commit is in the WAL only. One
        // small insert is far below SQLite's default automatic checkpoint of 1000 pages, so it has
        // not reached the main file.
        main = readBytes(storeFile(scratch));
        wal = readBytes(storeFile(scratch).string() + "-wal");
        sqlite3_close(db);
    }
    // readBytes also returns an empty string for a missing file, so this proves there really was a
    // WAL. Without one the checks below would show nothing.
    ASSERT_FALSE(wal.empty());
    // SQLite prefers the WAL's copy of a page to the one in the main file. If the WAL held this
    // page too, the damage would be hidden from every reader.
    main.replace(2 * 4096, 4096, randomBytes(4096, 5));  // an early leaf the WAL does not touch

    TempDir dir;
    writeBytes(storeFile(dir), main);
    // The "-shm" companion need not be copied, since SQLite rebuilds that index from the WAL when
    // the database is opened.
    writeBytes(storeFile(dir).string() + "-wal", wal);
    LogCapture log;
    auto store = PrefStore::open(storeFile(dir));
    ASSERT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    const auto aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readBytes(aside[0]) == main) << "the WAL must not be checkpointed into the file";
    EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == wal) << "the WAL goes aside with it";
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(store->entries().empty()) << "the old WAL leaked into the fresh store";
}

// Files that are not damaged stores must be used as they are, with nothing moved.
struct AcceptedCase {
    const char* name;
    std::function<std::string()> bytes;
};
void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name;
}

// The counterpart of PrefStoreCorrupt: it guards against a check so strict that it throws away a
// store which is merely new.
class PrefStoreAccepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(PrefStoreAccepted, IsUsedInPlace) {
    TempDir dir;
    writeBytes(storeFile(dir), GetParam().bytes());
    LogCapture log;
    auto store = PrefStore::open(storeFile(dir));
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    // One write, a close and a reopen show that the adopted file became a working store. An
    // error-free open alone would not prove that the table had been created.
    ASSERT_TRUE(store->setString("k", "v"));
    store.reset();
    EXPECT_TRUE(asideFiles(dir.path()).empty());
    // The temporary store is destroyed at the end of this statement, so the integrity check below
    // runs with no PrefStore holding the file.
    EXPECT_EQ(PrefStore::open(storeFile(dir))->getString("k"), "v");
    EXPECT_EQ(integrityOf(storeFile(dir)), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStoreAccepted,
    ::testing::Values(AcceptedCase{"EmptyFile", [] { return std::string(); }},
                      // What a kill between creating the file and its table leaves.
                      AcceptedCase{
                          "EmptyDatabase",
                          [] { return foreignDatabaseBytes("PRAGMA journal_mode=WAL;"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStoreAcceptedHealthy, ExistingStoreReopensWithoutAnyLine) {
    TempDir dir;
    writeBytes(storeFile(dir), healthyStoreBytes());
    LogCapture log;
    auto store = PrefStore::open(storeFile(dir));
    EXPECT_EQ(store->entries().size(), 300u);
    // 27 % 26 is 1, so route.27 was filled with 'b'.
    EXPECT_EQ(store->getString("route.27"), std::string(120, 'b'));
    // Counts lines of every level, which is stricter than the error count used for the other
    // accepted files: an ordinary start must be silent.
    EXPECT_EQ(log.lines().size(), 0u) << log.dump();
    EXPECT_TRUE(asideFiles(dir.path()).empty());
}

// ---------------------------------------------------------------------------------------------
// Places where no store file can be made.

struct UnwritableCase {
    const char* name;
    // Prepares the place inside `root` and returns the store path; empty means "cannot be set up
    // here" (a permission bit that root ignores).
    std::function<fs::path(const fs::path& root)> prepare;
};
void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefStoreUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(PrefStoreUnwritable, FallsBackToMemoryWithOneError) {
    TempDir dir;
    const fs::path file = GetParam().prepare(dir.path());
    // prepare returns an empty path when the obstacle would not stop the current user. Running on
    // would then test an ordinary writable store and fail for the wrong reason.
    if (file.empty())
        GTEST_SKIP() << "permissions do not stop this user (root?); other cases cover it";

    LogCapture log;
    auto store = PrefStore::open(file);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(store->path().empty());
    EXPECT_FALSE(store->lastError().empty());
    ASSERT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    const LogLine line = log.lines().back();
    EXPECT_EQ(line.category, "store");
    EXPECT_NE(line.text.find(file.string()), std::string::npos) << line.text;

    // A store that started in memory accepts writes and returns true, since memory is all it has;
    // save() is what reports that nothing reached a file. A store that was opened on disk returns
    // false instead, as the full-disk test below shows.
    EXPECT_TRUE(store->setInt("speed", 50));
    EXPECT_TRUE(store->setString("name", "driver"));
    EXPECT_EQ(store->getInt("speed"), 50);
    EXPECT_EQ(store->getString("name"), "driver");
    EXPECT_TRUE(store->deleteKey("speed"));
    EXPECT_FALSE(store->has("speed"));
    EXPECT_FALSE(store->save());
    EXPECT_EQ(log.count(LogLevel::Error), 1) << "no more lines after the fallback\n" << log.dump();
    // Asks for a regular file rather than for existence, because in the StorePathIsADirectory case
    // something does exist at that path.
    EXPECT_FALSE(fs::is_regular_file(file));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStoreUnwritable,
    ::testing::Values(UnwritableCase{"ParentIsARegularFile",
                                     [](const fs::path& root) {
                                         // A regular file in the middle of the path makes creating
                                         // the folders below it fail for every user, root
                                         // included, so this case is never skipped.
                                         writeBytes(root / "blocker", "x");
                                         return root / "blocker" / "sub" / PrefStore::kFileName;
                                     }},
                      UnwritableCase{"StorePathIsADirectory",
                                     [](const fs::path& root) {
                                         fs::create_directories(root / PrefStore::kFileName);
                                         return root / PrefStore::kFileName;
                                     }},
                      UnwritableCase{"ReadOnlyDirectory",
                                     [](const fs::path& root) {
                                         const fs::path ro = root / "ro";
                                         fs::create_directories(ro);
                                         fs::permissions(
                                             ro, fs::perms::owner_read | fs::perms::owner_exec |
                                                     fs::perms::group_read | fs::perms::group_exec |
                                                     fs::perms::others_read |
                                                     fs::perms::others_exec);
                                         // Asks the system instead of looking at the user id: if
                                         // the folder is still writable after the permission
                                         // change, the empty path makes the test skip.
                                         if (access(ro.c_str(), W_OK) == 0) return fs::path();
                                         return ro / PrefStore::kFileName;
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStoreReadOnlyFile, KeepsItsSavedValuesInMemory) {
    TempDir dir;
    writeBytes(storeFile(dir), healthyStoreBytes());
    // Only the file is read-only. Its folder stays writable, so moving the file aside would be
    // possible, and the last check shows that a file that merely cannot be written is not treated
    // as damaged.
    fs::permissions(storeFile(dir),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (access(storeFile(dir).c_str(), W_OK) == 0)
        GTEST_SKIP() << "permissions do not stop this user (root?)";
    const std::string before = readBytes(storeFile(dir));

    LogCapture log;
    auto store = PrefStore::open(storeFile(dir));
    EXPECT_FALSE(store->persistent());
    ASSERT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    EXPECT_NE(log.lines().back().text.find(storeFile(dir).string()), std::string::npos);
    EXPECT_EQ(store->entries().size(), 300u);
    EXPECT_EQ(store->getString("route.1"), std::string(120, 'b'));
    EXPECT_TRUE(store->setInt("new", 1));
    EXPECT_EQ(store->getInt("new"), 1);
    EXPECT_FALSE(store->save());
    store.reset();
    EXPECT_TRUE(readBytes(storeFile(dir)) == before) << "a read-only file must stay as it was";
    EXPECT_TRUE(asideFiles(dir.path()).empty());
}

// ---------------------------------------------------------------------------------------------
// A disk that fills up while the game runs.

// What the child saw; plain data so it can cross the pipe.
struct FullDiskReport {
    bool opened;
    bool firstWriteOk;
    // Counts calls that returned false: five for "big" and one for "other", so 6 is the full
    // number.
    int failedWrites;
    int errorLinesAfterFailures;
    bool lineNamesPath;
    bool valueKeptInMemory;
    bool earlierValueKept;
    bool lastErrorSet;
    // Read from the file through a second, read-only store while the limit still holds, so it
    // shows what is on disk and not what the first store has in memory.
    bool fileLacksFailedWhileFull;
    bool laterWriteOk;
    int errorLinesTotal;
    bool resumeSaid;
    bool reopenedHasLater;
    bool reopenedHasEarlier;
    bool reopenedHasFailed;
};

// Runs in the child and only collects results, because a failed expectation there would not reach
// the parent's test run. The report starts zeroed, so whatever is not reached reads as false. The
// order matters: one good write, the limit, the failures, a look at the file, the limit lifted,
// one more write, then a reopen.
FullDiskReport runFullDisk(const fs::path& file) {
    FullDiskReport r{};
    LogCapture log;
    {
        auto store = PrefStore::open(file);
        r.opened = store->persistent();
        r.firstWriteOk = store->setInt("before", 1);

        // The file size limit stands in for a full disk: nothing may grow past what exists now.
        std::error_code ec;
        uintmax_t biggest = 0;
        for (const char* suffix : {"", "-wal"}) {
            // On failure file_size returns the largest possible number and sets ec. Without the
            // test below, a missing WAL would raise the limit to that number and no write would
            // fail.
            uintmax_t size = fs::file_size(file.string() + suffix, ec);
            if (!ec) biggest = std::max(biggest, size);
        }
        // Going past the limit sends SIGXFSZ, which kills the process by default. With the signal
        // ignored the write fails with an error instead, which is what the store must handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit capped = old;
        // Only the soft limit is lowered. A process without privileges may raise it again up to
        // the hard limit, and restoring it further down depends on that.
        capped.rlim_cur = static_cast<rlim_t>(biggest);
        setrlimit(RLIMIT_FSIZE, &capped);

        // At 6000 bytes the value cannot fit into one 4096-byte page, so storing it takes several
        // new pages and not just a rewrite of one.
        const std::string big(6000, 'x');
        for (int i = 0; i < 5; ++i) r.failedWrites += !store->setString("big", big);
        r.failedWrites += !store->setInt("other", 2);
        r.errorLinesAfterFailures = log.count(LogLevel::Error);
        const auto lines = log.lines();
        r.lineNamesPath = !lines.empty() && lines.back().category == "store" &&
                          lines.back().text.find(file.string()) != std::string::npos;
        r.valueKeptInMemory = store->getString("big") == big && store->getInt("other") == 2;
        r.earlierValueKept = store->getInt("before") == 1;
        r.lastErrorSet = !store->lastError().empty();
        std::string error;
        auto look = PrefStore::openReadOnly(file, error);
        r.fileLacksFailedWhileFull = look && !look->has("big") && look->getInt("before") == 1;

        setrlimit(RLIMIT_FSIZE, &old);
        // Besides storing its own value, this write is what must make the store catch up: the
        // reopen below expects "big" in the file although it is never set again.
        r.laterWriteOk = store->setInt("after", 3);
        r.errorLinesTotal = log.count(LogLevel::Error);
        for (const auto& l : log.lines())
            r.resumeSaid |= l.text.find("saving again") != std::string::npos;
    }
    // The first store was destroyed at the end of the block above, so these values come from the
    // file.
    auto reopened = PrefStore::open(file);
    r.reopenedHasLater = reopened->getInt("after") == 3;
    r.reopenedHasEarlier = reopened->getInt("before") == 1;
    r.reopenedHasFailed = reopened->has("big");
    return r;
}

TEST(PrefStoreFullDisk, FailingWritesReturnFalseLogOnceAndKeepTheValueInMemory) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A child process, so the file size limit cannot touch the test binary's own files.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        const FullDiskReport r = runFullDisk(storeFile(dir));
        // The report is far smaller than a pipe's buffer, so a single write passes it whole and
        // the child can exit without waiting for the parent to read.
        const bool sent = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        // _exit skips destructors and exit handlers, so the temporary directory is cleaned up only
        // by the parent, which still needs the file for its integrity check, and the copied test
        // program does not run on in the child.
        _exit(sent ? 0 : 1);
    }
    // While the parent held its own write end, read would wait for ever if the child died without
    // reporting. With it closed, read returns 0 and the checks below fail with the child's status.
    close(fds[1]);
    FullDiskReport r{};
    const ssize_t got = read(fds[0], &r, sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof r));

    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.firstWriteOk);
    EXPECT_EQ(r.failedWrites, 6) << "every write past the limit must report failure";
    EXPECT_EQ(r.errorLinesAfterFailures, 1)
        << "one line for one kind of failure, not one per write";
    EXPECT_TRUE(r.lineNamesPath);
    EXPECT_TRUE(r.valueKeptInMemory);
    EXPECT_TRUE(r.earlierValueKept);
    EXPECT_TRUE(r.lastErrorSet);
    EXPECT_TRUE(r.fileLacksFailedWhileFull) << "a write that returned false is not in the file";
    EXPECT_TRUE(r.laterWriteOk) << "writes work again once there is room";
    EXPECT_EQ(r.errorLinesTotal, 1);
    EXPECT_TRUE(r.resumeSaid);
    EXPECT_TRUE(r.reopenedHasLater);
    EXPECT_TRUE(r.reopenedHasEarlier);
    // Memory is what the player saw: once there is room, all of it reaches the file.
    EXPECT_TRUE(r.reopenedHasFailed) << "the values kept in memory were not written back";
    EXPECT_EQ(integrityOf(storeFile(dir)), "ok");
}

// ---------------------------------------------------------------------------------------------
// A folder that cannot be written at start: permission bits do not stop root, who runs the
// suite in CI, so the store's file layer plays the read-only file system or the full disk.

struct StartPlace {
    const char* name;
    storefaults::Place place;
};
void PrintTo(const StartPlace& c, std::ostream* os) {
    *os << c.name;
}

class PrefStoreUnwritableAtStart : public ::testing::TestWithParam<StartPlace> {
  protected:
    // The simulated place is state shared by the whole process. Resetting it here works even when
    // an ASSERT leaves the test early, so the next test does not inherit the fault.
    void TearDown() override { storefaults::reset(); }
};

TEST_P(PrefStoreUnwritableAtStart, KeepsTheSavedValuesAndWritesThemBackLater) {
    TempDir dir;
    {
        auto s = PrefStore::open(storeFile(dir));
        s->setInt("sco", 2400);
        s->setString("UserName", "Ana");
        s->setString("CompanyName", "Blue Line");
        s->setInt("SelectedIndex", 2);
        ASSERT_TRUE(s->save());
    }
    // Taken after the first store has closed and before the fault is set, so this is exactly the
    // state that the second store finds and must leave alone.
    const std::string before = readBytes(storeFile(dir));
    storefaults::setPlace(GetParam().place);
    LogCapture log;
    auto store = PrefStore::open(storeFile(dir));
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->getInt("sco"), 2400);
    EXPECT_EQ(store->getString("UserName"), "Ana");
    EXPECT_TRUE(store->has("CompanyName"));
    EXPECT_EQ(store->getInt("SelectedIndex"), 2);
    ASSERT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    EXPECT_NE(log.lines().back().text.find(storeFile(dir).string()), std::string::npos);
    EXPECT_NE(store->notice().find("Progress is not being saved"), std::string::npos)
        << store->notice();

    EXPECT_TRUE(store->setInt("sco", 1900));  // a purchase, in memory
    // The write above returned true, but save() must not: it is the call that tells whether the
    // values are on disk. Neither it nor maintain() may add another error line while the place
    // still refuses.
    EXPECT_FALSE(store->save());
    store->maintain();
    EXPECT_EQ(store->getInt("sco"), 1900);
    EXPECT_EQ(log.count(LogLevel::Error), 1) << "one line, not one per write\n" << log.dump();
    EXPECT_TRUE(readBytes(storeFile(dir)) == before) << "the file must stay as it was";
    EXPECT_TRUE(asideFiles(dir.path()).empty());
    EXPECT_FALSE(fs::exists(storeFile(dir).string() + "-wal"));

    // Room again: the next save writes memory back and the store goes on on disk.
    storefaults::reset();
    // The same store object moves from memory to disk here, without being opened again. It must
    // write back the 1900 held in memory and not take up the 2400 still in the file, which the
    // reopen below confirms.
    EXPECT_TRUE(store->save());
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->notice(), "");
    EXPECT_TRUE(store->setInt("Vehicle1", 1));
    store.reset();
    auto reopened = PrefStore::open(storeFile(dir));
    EXPECT_EQ(reopened->getInt("sco"), 1900);
    EXPECT_EQ(reopened->getInt("Vehicle1"), 1);
    EXPECT_EQ(reopened->getString("UserName"), "Ana");
}

TEST_P(PrefStoreUnwritableAtStart, ANewStoreStartsInMemoryAndIsCreatedLater) {
    TempDir dir;
    storefaults::setPlace(GetParam().place);
    LogCapture log;
    auto store = PrefStore::open(storeFile(dir));
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    EXPECT_NE(store->notice(), "");
    EXPECT_TRUE(store->setInt("sco", 300));
    // While the place refuses, not even an empty file may appear. The save after the reset is what
    // creates it.
    EXPECT_FALSE(fs::exists(storeFile(dir)));
    storefaults::reset();
    EXPECT_TRUE(store->save());
    store.reset();
    EXPECT_EQ(PrefStore::open(storeFile(dir))->getInt("sco"), 300);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreUnwritableAtStart,
                         ::testing::Values(StartPlace{"ReadOnlyFolder",
                                                      storefaults::Place::ReadOnlyFolder},
                                           StartPlace{"FullDisk", storefaults::Place::FullDisk}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A read-only look at the store changes nothing and says when it cannot read.

TEST(PrefStoreReadOnlyView, ReadsWithoutCreatingMovingOrWriting) {
    TempDir dir;
    {
        auto s = PrefStore::open(storeFile(dir));
        s->setInt("sco", 5);
    }
    const std::string before = readBytes(storeFile(dir));
    std::string error;
    auto view = PrefStore::openReadOnly(storeFile(dir), error);
    ASSERT_TRUE(view) << error;
    EXPECT_EQ(view->getInt("sco"), 5);
    // The view refuses a write outright, and the empty notice below shows that it does not count
    // as a store that fails to save.
    EXPECT_FALSE(view->setInt("sco", 6));
    EXPECT_EQ(view->notice(), "");
    // The view is closed first, so the checks below judge what it leaves behind, both in the main
    // file and in the companions SQLite may use while reading.
    view.reset();
    EXPECT_TRUE(readBytes(storeFile(dir)) == before);
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_FALSE(fs::exists(storeFile(dir).string() + suffix)) << suffix << " was created";
}

TEST(PrefStoreReadOnlyView, RefusesWhatIsNotAReadableStoreAndLeavesItWhereItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        // A piece of text that the error must contain, so each refusal has to give its own reason
        // and not one general message.
        const char* says;
    } cases[] = {
        {"Missing", [](const fs::path&) {}, "does not exist"},
        {"Directory", [](const fs::path& f) { fs::create_directories(f); }, "is a directory"},
        {"Garbage", [](const fs::path& f) { writeBytes(f, randomBytes(9000, 3)); },
         "cannot be read as a store"},
        {"Foreign",
         [](const fs::path& f) { writeBytes(f, foreignDatabaseBytes("CREATE TABLE t(x);")); },
         "not a preference store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(storeFile(dir));
        std::string error;
        // Garbage and a foreign database are moved aside by open(), as the tests above show.
        // openReadOnly must return null for the same files and leave them in place.
        EXPECT_FALSE(PrefStore::openReadOnly(storeFile(dir), error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(asideFiles(dir.path()).empty());
        size_t files = 0;
        // Each setup makes one entry, or none for Missing. A moved copy, a companion or a new
        // store next to it would raise the count.
        for (auto& e : fs::directory_iterator(dir.path())) files += e.exists();
        EXPECT_EQ(files, std::string(c.name) == "Missing" ? 0u : 1u) << "something was created";
    }
}

// Nobody saves while the disk is full, yet the game's frames bring the file level once it can.
TEST(PrefStoreResume, FramesRetryTheFileWithoutAnotherWrite) {
    struct Case {
        const char* name;
        bool atStart;
    } cases[] = {{"FullAtStart", true}, {"FullWhilePlaying", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storefaults::reset();
        TempDir dir;
        // The temporary store closes at the end of this statement, so 100 is in the file before
        // any fault is set.
        PrefStore::open(storeFile(dir))->setInt("sco", 100);
        // Set before the open, the fault makes the store start in memory; otherwise it opens on
        // disk and meets the fault only at the next write. Both routes must recover in the same
        // way.
        if (c.atStart) storefaults::setPlace(storefaults::Place::FullDisk);
        auto store = PrefStore::open(storeFile(dir));
        // A short interval lets the loop below see a retry within the test's time.
        store->setRetryInterval(std::chrono::milliseconds(20));
        storefaults::setPlace(storefaults::Place::FullDisk);
        // The result is not checked because the two cases may differ here: a store that began in
        // memory accepts the write, while one on disk reports the failure. Both must show a
        // notice.
        store->setInt("sco", 400);  // a claim's pay, kept in memory
        EXPECT_NE(store->notice(), "");
        store->maintain();  // still full: nothing changes
        EXPECT_NE(store->notice(), "");
        storefaults::reset();
        // Plays the game's frames, calling maintain() and nothing else. It gives up after 100
        // turns of 5 ms, at least 500 ms or 25 retry intervals, and stops as soon as the notice
        // clears.
        for (int i = 0; i < 100 && !store->notice().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            store->maintain();
        }
        EXPECT_EQ(store->notice(), "");
        EXPECT_TRUE(store->persistent());
        TempDir copyDir;
        // The first store is still open while its files are copied, so 400 must already have been
        // written by maintain() and cannot come from a final write on closing.
        EXPECT_EQ(PrefStore::open(testing::copyAsKilled(storeFile(dir), copyDir))->getInt("sco"),
                  400);
    }
    storefaults::reset();
}

}  // namespace
}  // namespace wf
