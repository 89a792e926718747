// PrefStore through its public interface: typed values, deletes, persistence, JSON, data dir.
#include "platform/store/pref_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "tests/platform/store/store_test_support.h"

namespace wf {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing::storeFile;
using testing::TempDir;

// Warnings and errors are added together, so a test that expects 0 fails on either, while lines at
// other levels do not count.
int problemLines(const LogCapture& log) {
    return log.count(LogLevel::Warn) + log.count(LogLevel::Error);
}

// ---------------------------------------------------------------------------------------------
// Values, run against both a file store and an in-memory one.

enum class Backend { File, Memory };
// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as Backend. It makes the parameter appear by name in test listings and failures.
void PrintTo(Backend b, std::ostream* os) {
    *os << (b == Backend::File ? "File" : "Memory");
}

// Each TEST_P on this fixture runs once per Backend with a new fixture object, so no store carries
// over between tests. Tests write through store_ and then read through reopened(), which lets the
// same expectations hold for both backends.
class PrefStoreValues : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        store_ = make();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference store_ without checking it again.
        ASSERT_TRUE(store_);
        // A File run that got a non-persistent store would not test the disk, so the run stops
        // here if the two disagree.
        ASSERT_EQ(store_->persistent(), GetParam() == Backend::File);
    }
    std::unique_ptr<PrefStore> make() {
        return GetParam() == Backend::File ? PrefStore::open(storeFile(dir_))
                                           : PrefStore::openInMemory();
    }
    // A file store is reopened so values must come back from disk; a memory store stays as is.
    PrefStore& reopened() {
        // The old store is destroyed before make() runs. Plain assignment would evaluate make()
        // first and have two stores open on one file for a moment. For the File backend this also
        // ends the life of every reference taken from an earlier call, so use only the newest one
        // or go through store_.
        if (GetParam() == Backend::File) {
            store_.reset();
            store_ = make();
        }
        return *store_;
    }

    // Members are destroyed in reverse order: the store goes first, then the log capture, then the
    // directory holder. Keep dir_ above store_ so that the store has closed before dir_ is
    // destroyed.
    TempDir dir_;
    LogCapture log_;
    std::unique_ptr<PrefStore> store_;
};

TEST_P(PrefStoreValues, MissingKeysGiveTheCallersDefault) {
    PrefStore& s = *store_;
    EXPECT_EQ(s.getInt("missing"), 0);
    EXPECT_EQ(s.getInt("missing", 7), 7);
    EXPECT_EQ(s.getFloat("missing"), 0.0f);
    EXPECT_EQ(s.getFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("missing"), "");
    EXPECT_EQ(s.getString("missing", "fallback"), "fallback");
    EXPECT_FALSE(s.has("missing"));
    EXPECT_FALSE(s.typeOf("missing").has_value());
    EXPECT_TRUE(s.entries().empty());
    EXPECT_EQ(s.toJson(), "{}");
    // Reading an absent key is normal use and must log no warning, unlike reading a key that holds
    // another type.
    EXPECT_EQ(problemLines(log_), 0) << log_.dump();
}

// Only the field that matches type carries a value; the other two keep neutral fillers. Keys must
// be unique across the list, because one test compares the number of entries with the number of
// cases.
struct ValueCase {
    const char* key;
    PrefType type;
    int i = 0;
    float f = 0;
    std::string s;
};

ValueCase intCase(const char* key, int v) {
    return {key, PrefType::Int, v, 0, ""};
}
ValueCase floatCase(const char* key, float v) {
    return {key, PrefType::Float, 0, v, ""};
}
ValueCase stringCase(const char* key, std::string v) {
    return {key, PrefType::String, 0, 0, std::move(v)};
}

// These values sit at the edges of each type. The string "a\0b\0"s is four bytes long with a
// trailing NUL, so code that stopped at the first NUL would give back just "a". The 100000-byte
// string checks that length is not capped below that.
std::vector<ValueCase> valueCases() {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    return {
        intCase("int.zero", 0),
        intCase("int.negative", -1),
        intCase("int.max", std::numeric_limits<int>::max()),
        intCase("int.min", std::numeric_limits<int>::min()),
        floatCase("float.tenth", 0.1f),
        floatCase("float.negzero", -0.0f),
        floatCase("float.denormal", std::numeric_limits<float>::denorm_min()),
        floatCase("float.max", std::numeric_limits<float>::max()),
        floatCase("float.lowest", std::numeric_limits<float>::lowest()),
        floatCase("float.inf", kInf),
        floatCase("float.neginf", -kInf),
        floatCase("float.nan", std::numeric_limits<float>::quiet_NaN()),
        stringCase("string.empty", ""),
        stringCase("string.plain", "route 42"),
        stringCase("string.nul", "a\0b\0"s),
        stringCase("string.unicode", "Ünïcødé 🚌 €"),
        stringCase("string.notutf8", "\xff\xfe\x80"),
        stringCase("string.long", std::string(100000, 'w')),
    };
}

// Comparing bits tells -0.0f (0x80000000) from 0.0f (0x00000000), which == would call equal. NaN
// is handled first, since any NaN counts as a match for any other whatever its payload bits.
bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Reads each key through all three getters, so two of the three reads ask for the wrong type and
// must return the sentinel. For "int.zero" the results are 0, -77.25f and "default-sentinel".
// Those wrong-type reads are also what produces the warnings counted by the caller.
void expectValues(const PrefStore& s, const std::vector<ValueCase>& cases, const char* when) {
    // Sentinels that no case uses, so "gave the default" cannot be confused with a real value.
    constexpr int kIntDefault = 123456789;
    constexpr float kFloatDefault = -77.25f;
    const std::string kStringDefault = "default-sentinel";
    for (const auto& c : cases) {
        // Adds the phase and the key to every failure below, since the loop runs the same checks
        // for all cases.
        SCOPED_TRACE(std::string(when) + ": " + c.key);
        EXPECT_TRUE(s.has(c.key));
        EXPECT_EQ(s.typeOf(c.key), c.type);
        const int i = s.getInt(c.key, kIntDefault);
        const float f = s.getFloat(c.key, kFloatDefault);
        const std::string str = s.getString(c.key, kStringDefault);
        EXPECT_EQ(i, c.type == PrefType::Int ? c.i : kIntDefault);
        EXPECT_TRUE(sameFloat(f, c.type == PrefType::Float ? c.f : kFloatDefault)) << f;
        EXPECT_EQ(str, c.type == PrefType::String ? c.s : kStringDefault);
    }
}

// Stores all cases in one store, reads them twice in place and once more after reopening. Between
// the second and third pass it checks the log, so both in-place passes count towards the warnings.
TEST_P(PrefStoreValues, ValuesKeepTheirTypeAndOtherTypesReadAsDefault) {
    const auto cases = valueCases();
    for (const auto& c : cases) {
        switch (c.type) {
            case PrefType::Int:
                ASSERT_TRUE(store_->setInt(c.key, c.i));
                break;
            case PrefType::Float:
                ASSERT_TRUE(store_->setFloat(c.key, c.f));
                break;
            case PrefType::String:
                ASSERT_TRUE(store_->setString(c.key, c.s));
                break;
        }
    }
    expectValues(*store_, cases, "in place");
    EXPECT_EQ(store_->entries().size(), cases.size());
    // Every key was read as both other types, twice: one warning per key, naming it.
    expectValues(*store_, cases, "again");
    // A type mismatch is a warning, never an error, and this holds for the writes as well.
    EXPECT_EQ(log_.count(LogLevel::Error), 0) << log_.dump();
    const auto lines = log_.lines();
    // The 18 keys get 4 wrong-type reads each, 72 in all, yet exactly 18 lines are allowed. The
    // count covers lines of every level, so anything logged while opening or writing would fail it
    // too.
    ASSERT_EQ(lines.size(), cases.size()) << log_.dump();
    for (const auto& c : cases) {
        // The quotes on both sides make the search match the whole key, so a key that is part of a
        // longer one is not counted for it.
        const std::string quoted = "\"" + std::string(c.key) + "\" holds ";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const LogLine& l) {
                                    return l.level == LogLevel::Warn &&
                                           l.text.find(quoted) != std::string::npos;
                                }),
                  1)
            << c.key << "\n"
            << log_.dump();
    }
    log_.clear();
    expectValues(reopened(), cases, "reopened");
}

// Key "k" goes from Int to String to Float and "j" from 3 to 4, so both a change of type and a
// change of value are covered.
TEST_P(PrefStoreValues, OverwriteReplacesValueAndType) {
    ASSERT_TRUE(store_->setInt("k", 1));
    ASSERT_TRUE(store_->setString("k", "one"));
    EXPECT_EQ(store_->typeOf("k"), PrefType::String);
    // The earlier Int 1 must be gone: the read gives the default -5 instead of a leftover from the
    // first write.
    EXPECT_EQ(store_->getInt("k", -5), -5);
    ASSERT_TRUE(store_->setFloat("k", 1.5f));
    ASSERT_TRUE(store_->setInt("j", 3));
    ASSERT_TRUE(store_->setInt("j", 4));

    PrefStore& s = reopened();
    EXPECT_EQ(s.typeOf("k"), PrefType::Float);
    EXPECT_EQ(s.getFloat("k"), 1.5f);
    EXPECT_EQ(s.getString("k", "none"), "none");
    EXPECT_EQ(s.getInt("j"), 4);
    // Six writes to two keys leave two entries, so an overwrite replaces the entry instead of
    // adding one.
    EXPECT_EQ(s.entries().size(), 2u);
}

TEST_P(PrefStoreValues, KeysAreCaseSensitive) {
    ASSERT_TRUE(store_->setInt("Volume", 1));
    ASSERT_TRUE(store_->setInt("volume", 2));
    ASSERT_TRUE(store_->setInt("VOLUME", 3));
    PrefStore& s = reopened();
    EXPECT_EQ(s.getInt("Volume"), 1);
    EXPECT_EQ(s.getInt("volume"), 2);
    EXPECT_EQ(s.getInt("VOLUME"), 3);
    // A spelling that was never written must not match any of the three stored ones.
    EXPECT_FALSE(s.has("vOlume"));
    EXPECT_EQ(s.entries().size(), 3u);
}

// Keys with quotes, SQL text, placeholders, wildcards, NULs and broken UTF-8 must act as plain
// data. If "a\0b" were cut at its NUL it would become "a", overwrite the entry before it and leave
// 15 entries instead of 16.
TEST_P(PrefStoreValues, AnyBytesInKeysAndValuesAreStoredVerbatim) {
    const std::vector<std::string> keys = {
        "",
        "a",
        "a\0b"s,
        "'",
        "\"",
        "''; DROP TABLE prefs; --",
        "x' OR '1'='1",
        "?1",
        ":name",
        "%_*",
        "\\",
        "\n\t\r",
        "ключ",
        "🚌",
        "\xc3",  // a lone lead byte
        std::string(300, 'k'),
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        // The value reuses the key's bytes so a swapped or truncated one is caught.
        ASSERT_TRUE(store_->setString(keys[i], keys[i] + "|" + std::to_string(i) + "\0;--"s));
    }
    PrefStore& s = reopened();
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("key #" + std::to_string(i));
        // For key #3, a single quote, the expected value is '|3 followed by the four bytes NUL,
        // semicolon and two dashes. The embedded NUL means a value read back as a C string would
        // lose its tail.
        EXPECT_EQ(s.getString(keys[i], "missing"), keys[i] + "|" + std::to_string(i) + "\0;--"s);
    }
    EXPECT_EQ(s.entries().size(), keys.size());
}

// SQLite binds a null text pointer as SQL NULL and not as an empty string, so a null view must not
// reach the database unchanged.
TEST_P(PrefStoreValues, EmptyViewsAreEmptyStringsNotMissingValues) {
    // A default string_view has no data pointer at all; it still means "".
    ASSERT_TRUE(store_->setString(std::string_view{}, std::string_view{}));
    ASSERT_TRUE(store_->setString("name", std::string_view{}));
    PrefStore& s = reopened();
    EXPECT_EQ(s.typeOf(""), PrefType::String);
    EXPECT_EQ(s.getString("", "missing"), "");
    EXPECT_EQ(s.getString("name", "missing"), "");
    ASSERT_TRUE(s.deleteKey(std::string_view{}));
    // For the File backend this call destroys the store that s refers to, which is why the next
    // line goes through store_.
    EXPECT_FALSE(reopened().has(""));
    EXPECT_TRUE(store_->has("name"));
}

TEST_P(PrefStoreValues, HasAndTypeOfFollowWritesAndDeletes) {
    EXPECT_FALSE(store_->has("seat"));
    ASSERT_TRUE(store_->setFloat("seat", 0.25f));
    EXPECT_TRUE(store_->has("seat"));
    EXPECT_EQ(store_->typeOf("seat"), PrefType::Float);
    ASSERT_TRUE(store_->deleteKey("seat"));
    EXPECT_FALSE(store_->has("seat"));
    EXPECT_FALSE(store_->typeOf("seat").has_value());
    // After the delete the read gives the caller's 9.0f, not the 0.25f stored before.
    EXPECT_EQ(store_->getFloat("seat", 9.0f), 9.0f);
    EXPECT_FALSE(reopened().has("seat"));
}

// Uses one key of each type, so the survivors on both sides of the deleted key also show that
// their types were left alone.
TEST_P(PrefStoreValues, DeleteKeyRemovesOnlyThatKey) {
    ASSERT_TRUE(store_->setInt("a", 1));
    ASSERT_TRUE(store_->setString("b", "two"));
    ASSERT_TRUE(store_->setFloat("c", 3.0f));
    ASSERT_TRUE(store_->deleteKey("b"));
    EXPECT_TRUE(store_->deleteKey("never-written")) << "deleting a missing key is not a failure";
    PrefStore& s = reopened();
    EXPECT_FALSE(s.has("b"));
    EXPECT_EQ(s.getInt("a"), 1);
    EXPECT_EQ(s.getFloat("c"), 3.0f);
    EXPECT_EQ(s.entries().size(), 2u);
}

// Checks the empty store both at once and after reopening, then writes again to show that clearing
// leaves it usable.
TEST_P(PrefStoreValues, DeleteAllEmptiesTheStoreAndWritesGoOn) {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store_->setInt("key" + std::to_string(i), i));
    ASSERT_TRUE(store_->deleteAll());
    EXPECT_TRUE(store_->entries().empty());
    EXPECT_TRUE(reopened().entries().empty());
    ASSERT_TRUE(store_->setInt("after", 5));
    PrefStore& s = reopened();
    ASSERT_EQ(s.entries().size(), 1u);
    EXPECT_EQ(s.getInt("after"), 5);
}

// Order is by unsigned byte value, not by locale or case: "" comes first, then "B" (0x42), "a"
// (0x61), "aa", "b" (0x62) and "é" (first byte 0xC3). Rewriting "b" and "aa" with other types must
// neither move them nor add entries, so six remain.
TEST_P(PrefStoreValues, EntriesAreSortedByKeyBytes) {
    for (const char* key : {"b", "é", "aa", "B", "", "a"}) ASSERT_TRUE(store_->setInt(key, 1));
    ASSERT_TRUE(store_->setString("b", "bee"));
    ASSERT_TRUE(store_->setFloat("aa", 2.5f));
    const auto entries = reopened().entries();
    std::vector<std::string> keys;
    for (const auto& e : entries) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "aa", "b", "é"}));
    ASSERT_EQ(entries.size(), 6u);
    // Index 3 is "aa", 4 is "b" and 2 is "a" in the sorted list above. The exact comparison with
    // 2.5 works because 2.5 has an exact binary form.
    EXPECT_EQ(entries[3].type, PrefType::Float);
    EXPECT_EQ(entries[3].floatValue, 2.5);
    EXPECT_EQ(entries[4].type, PrefType::String);
    EXPECT_EQ(entries[4].stringValue, "bee");
    EXPECT_EQ(entries[2].type, PrefType::Int);
    EXPECT_EQ(entries[2].intValue, 1);
}

// The lambda's result becomes the last part of each test name, so it may hold only letters, digits
// and underscores and must differ per parameter.
INSTANTIATE_TEST_SUITE_P(Backends, PrefStoreValues,
                         ::testing::Values(Backend::File, Backend::Memory), [](const auto& info) {
                             return info.param == Backend::File ? "File" : "Memory";
                         });

// ---------------------------------------------------------------------------------------------
// File behaviour.

// Reads one value straight from the file with a separate connection, as another process would.
std::optional<long long> intInFile(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    // Stays empty if the file cannot be opened, the query cannot be prepared or no row matches. A
    // caller cannot tell these apart, so an empty result means "deleted" only after an earlier
    // read of the same file has worked.
    std::optional<long long> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ivalue FROM prefs WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            // Length -1 makes SQLite stop at the first NUL, so this helper suits only keys without
            // embedded NULs.
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        }
        // The statement has to be finalized before the close, because sqlite3_close refuses with
        // SQLITE_BUSY while one is still open. Finalizing a null statement does nothing, so a
        // failed prepare needs no branch.
        sqlite3_finalize(st);
    }
    // Runs after a failed open as well, since SQLite usually hands back a handle that still has to
    // be released. Closing a null handle does nothing.
    sqlite3_close(db);
    return out;
}

TEST(PrefStoreFile, OpenCreatesMissingDirectories) {
    TempDir dir;
    const fs::path file = dir.path() / "a" / "b" / "c" / PrefStore::kFileName;
    LogCapture log;
    auto store = PrefStore::open(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->path(), file);
    ASSERT_TRUE(store->setInt("x", 1));
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(problemLines(log), 0) << log.dump();
}

// The store stays open throughout, so a value seen by intInFile was committed by the write itself
// and not by closing or by save().
TEST(PrefStoreFile, EveryWriteIsInTheFileWhenItReturns) {
    TempDir dir;
    auto store = PrefStore::open(storeFile(dir));
    ASSERT_TRUE(store->setInt("stop", 4));
    EXPECT_EQ(intInFile(storeFile(dir), "stop"), 4);
    ASSERT_TRUE(store->setInt("stop", 5));
    EXPECT_EQ(intInFile(storeFile(dir), "stop"), 5);
    ASSERT_TRUE(store->deleteKey("stop"));
    EXPECT_EQ(intInFile(storeFile(dir), "stop"), std::nullopt);
    ASSERT_TRUE(store->setInt("a", 1));
    ASSERT_TRUE(store->deleteAll());
    EXPECT_EQ(intInFile(storeFile(dir), "a"), std::nullopt);
}

TEST(PrefStoreFile, SaveLeavesEverythingInTheMainFile) {
    TempDir dir;
    auto store = PrefStore::open(storeFile(dir));
    // Fifty integers plus "name" make the 51 entries expected from the copy, and key49 holds 49 *
    // 3 = 147.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(store->setInt("key" + std::to_string(i), i * 3));
    ASSERT_TRUE(store->setString("name", "driver"));
    ASSERT_TRUE(store->save()) << store->lastError();

    // Copy only the main file, leaving the WAL behind: it must hold everything on its own.
    TempDir copy;
    // The copy is taken while the store is still open, so save() alone has to bring the main file
    // up to date; a close cannot help.
    fs::copy_file(storeFile(dir), storeFile(copy));
    auto reread = PrefStore::open(storeFile(copy));
    ASSERT_TRUE(reread->persistent());
    EXPECT_EQ(reread->entries().size(), 51u);
    EXPECT_EQ(reread->getInt("key49"), 147);
    EXPECT_EQ(reread->getString("name"), "driver");
    // A second save with nothing new to copy still succeeds.
    EXPECT_TRUE(store->save()) << store->lastError();
}

// save() reports failure by its return value and lastError(), but this is expected for a memory
// store and so must not log a warning or error. The stored value stays readable afterwards.
TEST(PrefStoreFile, InMemoryStoreSavesNothingAndSaysSo) {
    LogCapture log;
    auto store = PrefStore::openInMemory();
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(store->path().empty());
    EXPECT_TRUE(store->setInt("x", 2));
    EXPECT_FALSE(store->save());
    EXPECT_FALSE(store->lastError().empty());
    EXPECT_EQ(store->getInt("x"), 2);
    EXPECT_EQ(problemLines(log), 0) << log.dump();
}

// ---------------------------------------------------------------------------------------------
// JSON.

struct JsonCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // There is one list per type because each type has its own setter. The lists are written in
    // the order strings, ints, floats, so the order in expected comes from sorting and not from
    // insertion.
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, float>> floats;
    std::string expected;
};
// Without this overload GoogleTest would show a failing parameter as raw bytes.
void PrintTo(const JsonCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefStoreJson : public ::testing::TestWithParam<JsonCase> {};

// Compares the exact text, so spacing, number format and escape style are all fixed here. The
// round-trip test below accepts any equivalent JSON.
TEST_P(PrefStoreJson, ProducesExactText) {
    const JsonCase& c = GetParam();
    auto store = PrefStore::openInMemory();
    for (const auto& [k, v] : c.strings) store->setString(k, v);
    for (const auto& [k, v] : c.ints) store->setInt(k, v);
    for (const auto& [k, v] : c.floats) store->setFloat(k, v);
    EXPECT_EQ(store->toJson(), c.expected);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStoreJson,
    ::testing::Values(
        JsonCase{"Empty", {}, {}, {}, "{}"},
        JsonCase{"SortedByKey",
                 {{"b", "x"}},
                 {{"c", 3}, {"a", -1}},
                 {},
                 R"({"a": -1, "b": "x", "c": 3})"},
        JsonCase{
            "IntExtremes",
            {},
            {{"max", std::numeric_limits<int>::max()}, {"min", std::numeric_limits<int>::min()}},
            {},
            R"({"max": 2147483647, "min": -2147483648})"},
        JsonCase{"FloatsShortestAndNonFiniteAsNull",
                 {},
                 {},
                 {{"a", 0.1f}, {"b", 2.5f}, {"c", 1e20f}, {"d", -0.0f}, {"e", kNaN}, {"f", -kInf}},
                 R"({"a": 0.1, "b": 2.5, "c": 1e+20, "d": -0, "e": null, "f": null})"},
        JsonCase{"QuotesAndBackslashes",
                 {{"say \"hi\"", "C:\\bus\\"}},
                 {},
                 {},
                 R"({"say \"hi\"": "C:\\bus\\"})"},
        JsonCase{"ControlCharacters",
                 {{"tab\tkey", "line\nfeed\x01\x1f\r\x7f"}, {"nul"s, "a\0b"s}},
                 {},
                 {},
                 "{\"nul\": \"a\\u0000b\", \"tab\\u0009key\": "
                 "\"line\\u000afeed\\u0001\\u001f\\u000d\x7f\"}"},
        JsonCase{"Utf8PassesThroughAndBadBytesAreReplaced",
                 {{"ключ", "é€🚌"},
                  {"bad",
                   "\xff"
                   "ok\xc3\x28\xed\xa0\x80"}},
                 {},
                 {},
                 "{\"bad\": \"\\ufffdok\\ufffd(\\ufffd\\ufffd\\ufffd\", \"ключ\": \"é€🚌\"}"},
        JsonCase{"EmptyKeyAndValue", {{"", ""}}, {}, {}, R"({"": ""})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A strict reader for the subset toJson writes: one object of string keys whose values are
// strings, numbers or null. It rejects what a conforming JSON parser would reject.
struct JsonValue {
    // Says which field counts: number for Number, text for String and neither for Null.
    enum Kind { Null, Number, String } kind;
    double number = 0;
    std::string text;
};

// A recursive-descent reader with one cursor, p_. Each parsing step moves the cursor past what it
// accepts. On failure the cursor is not put back, so the whole parse has to be given up, and an
// instance is good for one object() call. It holds only a view, so the text must outlive it.
class JsonReader {
  public:
    explicit JsonReader(std::string_view s) : s_(s) {}

    std::optional<std::map<std::string, JsonValue>> object() {
        std::map<std::string, JsonValue> out;
        skipSpace();
        if (!eat('{')) return std::nullopt;
        skipSpace();
        // The empty object is accepted only here. After a comma the loop demands another key, so
        // {"a": 1,} fails when string() meets the closing brace.
        if (eat('}')) return finish(out);
        while (true) {
            skipSpace();
            auto key = string();
            skipSpace();
            if (!key || !eat(':')) return std::nullopt;
            skipSpace();
            // The local variable hides the method of the same name, hence this->.
            auto value = this->value();
            // emplace reports false for a key already present, so duplicate keys are rejected
            // instead of being merged unnoticed.
            if (!value || !out.emplace(*key, *value).second) return std::nullopt;
            skipSpace();
            if (eat('}')) return finish(out);
            if (!eat(',')) return std::nullopt;
        }
    }

  private:
    // Only whitespace may follow the closing brace, so {"a": 1} x is refused.
    std::optional<std::map<std::string, JsonValue>> finish(std::map<std::string, JsonValue>& m) {
        skipSpace();
        if (p_ != s_.size()) return std::nullopt;
        // m is a reference, so without std::move the map would be copied.
        return std::move(m);
    }
    // Advances only on a match and never past the end, so callers can use it both as a test and to
    // skip optional characters.
    bool eat(char c) {
        if (p_ < s_.size() && s_[p_] == c) return ++p_, true;
        return false;
    }
    void skipSpace() {
        while (p_ < s_.size() &&
               (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\t' || s_[p_] == '\r'))
            ++p_;
    }
    std::optional<JsonValue> value() {
        // substr throws if its start lies past the end, but p_ never exceeds s_.size(); at the
        // very end it gives an empty view and the comparison fails.
        if (s_.substr(p_, 4) == "null") return p_ += 4, JsonValue{JsonValue::Null, 0, {}};
        if (p_ < s_.size() && s_[p_] == '"') {
            auto text = string();
            if (!text) return std::nullopt;
            return JsonValue{JsonValue::String, 0, *text};
        }
        // Everything that is neither null nor a string lands here, so words such as NaN or true
        // fail for want of a digit.
        return number();
    }
    // Follows the JSON number grammar: optional minus, integer part, optional fraction, optional
    // exponent. "-1.5e+3" passes through every part and gives -1500.
    std::optional<JsonValue> number() {
        const size_t start = p_;
        auto digits = [&] {
            size_t from = p_;
            while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
            return p_ - from;
        };
        eat('-');
        // A leading zero must stand alone. For 01 the number ends after the 0, and object() then
        // finds 1 where it needs a comma or brace and rejects the text.
        if (eat('0')) {
        } else if (digits() == 0) {
            return std::nullopt;
        }
        if (eat('.') && digits() == 0) return std::nullopt;
        if (eat('e') || eat('E')) {
            // Accepts one sign at most; a minus is tried only when there was no plus.
            if (!eat('+')) eat('-');
            if (digits() == 0) return std::nullopt;
        }
        // strtod needs a terminating NUL, which a string_view does not promise, so the matched
        // characters are copied.
        const std::string text(s_.substr(start, p_ - start));
        return JsonValue{JsonValue::Number, std::strtod(text.c_str(), nullptr), {}};
    }
    // Encodes one code point in one to four bytes. U+00E9 takes the second branch: 0xC0 | 3 gives
    // C3 and 0x80 | 0x29 gives A9. It does no checking itself; string() rules out lone surrogates,
    // and a surrogate pair cannot exceed U+10FFFF.
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    std::optional<uint32_t> hex4() {
        // The subtraction cannot wrap because p_ is at most s_.size(). Once it passes, the loop
        // can read four characters without further checks.
        if (s_.size() - p_ < 4) return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[p_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return std::nullopt;
        }
        return v;
    }
    // Raw bytes must be well-formed UTF-8; returns the sequence length or 0.
    size_t utf8At(size_t i) const {
        const auto b = static_cast<unsigned char>(s_[i]);
        // Bytes 0x80 to 0xBF cannot start a sequence, and 0xC0 and 0xC1 could only begin overlong
        // two-byte forms, so all of these yield 0.
        const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (n == 0 || b > 0xF4 || s_.size() - i < n) return 0;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
        // 0x07 for four.
        uint32_t cp = b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s_[i + k]);
            if ((c & 0xC0) != 0x80) return 0;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Indexed by sequence length; a smaller code point means an overlong form. E0 80 80
        // decodes to 0, below 0x800, and is refused. ED A0 80 decodes to 0xD800 and falls to the
        // surrogate check.
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return n;
    }
    // Returns the decoded text and leaves the cursor after the closing quote. It serves both keys
    // and string values, so the same rules apply to each.
    std::optional<std::string> string() {
        if (!eat('"')) return std::nullopt;
        std::string out;
        while (p_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[p_]);
            if (c == '"') return ++p_, out;
            // JSON forbids raw control characters below 0x20 inside strings. 0x7f is allowed and
            // takes the ordinary path.
            if (c < 0x20) return std::nullopt;
            if (c >= 0x80) {
                // The whole sequence is checked and copied at once, so the loop never sees a
                // continuation byte on its own unless the text is malformed.
                size_t n = utf8At(p_);
                if (n == 0) return std::nullopt;
                out.append(s_.substr(p_, n));
                p_ += n;
                continue;
            }
            ++p_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (p_ >= s_.size()) return std::nullopt;
            const char e = s_[p_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    auto cp = hex4();
                    if (!cp) return std::nullopt;
                    if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                        if (!eat('\\') || !eat('u')) return std::nullopt;
                        auto low = hex4();
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                    } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
                        return std::nullopt;
                    }
                    appendUtf8(out, *cp);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        // Reached when the text ends before a closing quote.
        return std::nullopt;
    }

    std::string_view s_;
    // Never exceeds s_.size(); the subtractions and substr calls above depend on this.
    size_t p_ = 0;
};

// Random well-formed UTF-8 mixing ASCII, JSON-special characters, controls and multi-byte text.
std::string randomText(std::mt19937& rng) {
    // The "\0"s piece needs its suffix, since a plain literal would convert to an empty string.
    static const std::vector<std::string> pieces = {
        "a",   "Z", "0", " ", "\"",   "\\", "/", "\n", "\t", "\x01", "\x1f", "\x7f",
        "\0"s, "é", "€", "🚌", "ключ", "'",  ";", "{",  "}",  ":",    ","};
    // Both bounds are inclusive, hence size() - 1. A length of 0 is possible, so empty keys and
    // values turn up too.
    std::uniform_int_distribution<size_t> length(0, 12), pick(0, pieces.size() - 1);
    std::string out;
    for (size_t n = length(rng); n > 0; --n) out += pieces[pick(rng)];
    return out;
}

// Compares the parsed JSON with entries() and not with the values generated, because random keys
// can repeat and a later write then replaces an earlier one.
TEST(PrefStoreJsonRoundTrip, RandomStoresParseBackToTheirEntries) {
    const unsigned seed = std::random_device{}();
    // The seed differs on each run; a failure prints it, so putting it in place of the random one
    // replays the same stores.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 40; ++round) {
        auto store = PrefStore::openInMemory();
        std::uniform_int_distribution<int> kind(0, 2), count(0, 15);
        std::uniform_int_distribution<int> anyInt(std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max());
        // The range holds only finite values, so no float is written as null and each must parse
        // back as a Number.
        std::uniform_real_distribution<float> anyFloat(-1e6f, 1e6f);
        for (int n = count(rng); n > 0; --n) {
            const std::string key = randomText(rng);
            switch (kind(rng)) {
                case 0:
                    store->setInt(key, anyInt(rng));
                    break;
                case 1:
                    store->setFloat(key, anyFloat(rng));
                    break;
                default:
                    store->setString(key, randomText(rng));
                    break;
            }
        }
        const std::string json = store->toJson();
        auto parsed = JsonReader(json).object();
        ASSERT_TRUE(parsed) << json;
        const auto entries = store->entries();
        // Equal sizes, together with finding every entry below, prove that both sides have the
        // same set of keys.
        ASSERT_EQ(parsed->size(), entries.size()) << json;
        for (const auto& e : entries) {
            auto it = parsed->find(e.key);
            ASSERT_NE(it, parsed->end()) << json;
            const JsonValue& v = it->second;
            switch (e.type) {
                case PrefType::Int:
                    ASSERT_EQ(v.kind, JsonValue::Number) << json;
                    // A double holds every 32-bit integer exactly, so no tolerance is needed.
                    EXPECT_EQ(v.number, static_cast<double>(e.intValue)) << json;
                    break;
                case PrefType::Float:
                    ASSERT_EQ(v.kind, JsonValue::Number) << json;
                    // The shortest text for 0.1f is 0.1, which parses to a double slightly
                    // different from the widened float. Narrowing both sides to float brings them
                    // back to the same value.
                    EXPECT_EQ(static_cast<float>(v.number), static_cast<float>(e.floatValue))
                        << json;
                    break;
                case PrefType::String:
                    ASSERT_EQ(v.kind, JsonValue::String) << json;
                    EXPECT_EQ(v.text, e.stringValue) << json;
                    break;
            }
        }
    }
}

TEST(PrefStoreJsonRoundTrip, ReaderRejectsBrokenJson) {
    // The checks above are only as good as the reader; make sure it says no.
    for (const char* bad : {"", "{", "{\"a\" 1}", "{\"a\": 1,}", "{\"a\": \"\x01\"}", "{\"a\": 01}",
                            "{\"a\": \"\\x\"}", "{\"a\": 1} x", "{\"a\": \"\xff\"}",
                            "{\"a\": 1, \"a\": 2}", "{\"a\": NaN}", "{\"a\": \"\\ud800\"}"}) {
        EXPECT_FALSE(JsonReader(bad).object()) << bad;
    }
    // Accepts what the rejected samples come close to: surrounding spaces, a signed exponent, null
    // and a complete surrogate pair.
    EXPECT_TRUE(JsonReader(R"( {"a": -1.5e+3, "b": null, "c": "\u00e9\ud83d\ude8c"} )").object());
}

// ---------------------------------------------------------------------------------------------
// Data directory.

struct DataDirCase {
    const char* name;
    // nullopt means the variable is unset, while "" means it is set but empty; both must lead to
    // the HOME path.
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expected;
};
void PrintTo(const DataDirCase& c, std::ostream* os) {
    *os << c.name;
}

// Environment variables belong to the whole process, so the fixture records both before a test and
// restores them afterwards; otherwise later tests would see the made-up paths.
class PrefStoreDataDir : public ::testing::TestWithParam<DataDirCase> {
  protected:
    void SetUp() override {
        for (const char* var : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(var);
            // The value is copied because a later setenv or unsetenv may invalidate the pointer
            // from getenv. A variable that was unset is kept as nullopt, so TearDown unsets it
            // again.
            saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // GoogleTest also runs this after a failed assertion in the test body, so the environment is
    // restored either way.
    void TearDown() override {
        for (const auto& [var, value] : saved_) setVar(var, value);
    }
    static void setVar(const char* var, const std::optional<std::string>& value) {
        if (value)
            setenv(var, value->c_str(), 1);
        else
            unsetenv(var);
    }
    // The name pointers come from string literals in SetUp and so remain valid until TearDown.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Both variables are set before the call, and the cases run in one process with different values,
// so defaultDataDir() must not reuse an answer from an earlier call.
TEST_P(PrefStoreDataDir, FollowsXdgThenHome) {
    const DataDirCase& c = GetParam();
    setVar("XDG_DATA_HOME", c.xdg);
    setVar("HOME", c.home);
    EXPECT_EQ(PrefStore::defaultDataDir(), fs::path(c.expected));
}

// An absolute XDG path wins over HOME. A relative, empty or unset one falls back to .local/share
// under HOME, so "rel/xdg" with /home/driver gives a path below /home/driver/.local/share.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStoreDataDir,
    ::testing::Values(
        DataDirCase{"XdgAbsolute", "/data/xdg", "/home/driver", "/data/xdg/wayfare"},
        DataDirCase{"XdgRelativeIsIgnored", "rel/xdg", "/home/driver",
                    "/home/driver/.local/share/wayfare"},
        DataDirCase{"XdgEmptyIsIgnored", "", "/home/driver", "/home/driver/.local/share/wayfare"},
        DataDirCase{"XdgUnset", std::nullopt, "/home/driver", "/home/driver/.local/share/wayfare"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wf
