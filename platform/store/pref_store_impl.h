// PrefStore's insides, shared by its value side (pref_store.cpp) and its opening and recovery
// side (pref_store_open.cpp). Not for use outside platform/store.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/store/pref_store.h"

namespace wf {

namespace storeimpl {

constexpr const char* kCategory = "store";

// Column "type" values; stable on disk, so never renumber.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue REAL, svalue TEXT) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ivalue = excluded.ivalue, "
    "fvalue = excluded.fvalue, svalue = excluded.svalue";
constexpr const char* kSelectAll = "SELECT key, type, ivalue, fvalue, svalue FROM prefs";

std::string describe(sqlite3* db, int rc);
int runSql(sqlite3* db, const char* sql, std::string* firstText = nullptr);
int bindText(sqlite3_stmt* st, int index, std::string_view text);
float toFloat(double d);

}  // namespace storeimpl

using PrefMap = std::map<std::string, PrefEntry, std::less<>>;

struct PrefStore::Impl {
    sqlite3* db = nullptr;  // null while the store lives in memory only
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* checkpoint = nullptr;
    std::string label;             // the file, as named in log lines
    std::filesystem::path file;    // where the store belongs, also while it is in memory
    std::filesystem::path onDisk;  // = file while db is open, else empty
    PrefMap values;
    std::set<std::string> reportedErrors;
    mutable std::set<std::string, std::less<>> typeWarned;

    // Saving state.
    bool pending = false;        // memory holds changes the open file lacks (a write failed)
    bool reconnectable = false;  // in memory now, but the file may take writes later
    bool view = false;           // a read-only look: writes are refused
    std::string stopReason;      // why saving stopped, for the player's notice
    std::chrono::steady_clock::time_point nextRetry{};
    std::chrono::milliseconds retryEvery{2000};

    // The batch in progress.
    int depth = 0;
    bool txOpen = false;     // BEGIN went through
    bool broken = false;     // a write inside it failed
    bool abandoned = false;  // an inner batch was dropped without commit
    bool saveAsked = false;
    PrefMap before;

    ~Impl() { closeDb(); }
    void closeDb();

    PrefEntry& slot(std::string_view key);
    bool fail(std::string what, const std::string& reason, std::string& lastError);
    bool step(sqlite3_stmt* st, std::string what, std::string& lastError);
    bool persist(const PrefEntry& e, std::string& lastError);
    // After a change in memory: takes it to the file as its own commit, or into the batch.
    template <class Write>
    bool written(Write&& write, std::string& lastError);
    // Rewrites the whole file from memory in one commit; ends `pending` when it works.
    bool resync(std::string& lastError);
    bool flush(std::string& lastError);
    // For a store in memory that may write again: reopens its file and resyncs, at most every
    // couple of seconds unless forced (an explicit save).
    bool tryReconnect(std::string& lastError, bool force = false);
    void warnType(std::string_view key, PrefType stored, PrefType asked) const;

    // Opening (pref_store_open.cpp).
    enum class Outcome { Ok, ReadOnly, Corrupt, Failed };
    struct Attempt {
        Outcome outcome;
        std::string reason;
    };
    Attempt openDatabase(const std::filesystem::path& path, bool existing, PrefMap& into);
    Attempt inspect(PrefMap& into);
    Attempt failed(int rc, PrefMap& into);
    Attempt damaged(std::string reason, PrefMap& into);
    int load(PrefMap& into);
    static Attempt readWithoutWriting(const std::filesystem::path& path, const std::string& label,
                                      PrefMap& into);
};

template <class Write>
bool PrefStore::Impl::written(Write&& write, std::string& lastError) {
    if (view) {
        lastError = "a read-only view of the store takes no writes";
        return false;
    }
    if (depth > 0) {
        // The commit decides; after a failure inside, it rewrites memory in one go instead.
        if (!db || broken || pending || !txOpen) return true;
        if (!write()) {
            broken = true;
            return false;
        }
        return true;
    }
    if (!db) {
        // A store in memory keeps the value; its file gets it once it can be written again.
        if (reconnectable) tryReconnect(lastError);
        return true;
    }
    if (pending) return resync(lastError);
    if (!write()) {
        pending = true;
        return false;
    }
    return true;
}

}  // namespace wf
