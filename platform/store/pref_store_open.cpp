// PrefStore: opening the file, proving it is a sound store of ours, setting damaged and foreign
// files aside, reading a store that cannot be written, and coming back to the file later.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/core/log.h"
#include "platform/store/pref_store.h"
#include "platform/store/pref_store_impl.h"
#include "platform/store/store_faults.h"

namespace wf {
namespace fs = std::filesystem;
using namespace storeimpl;

namespace {

// Rides out another connection's short checkpoint without stalling a frame for long.
constexpr int kBusyTimeoutMs = 1000;

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool isCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

std::string columnText(sqlite3_stmt* st, int col) {
    const unsigned char* text = sqlite3_column_text(st, col);
    int bytes = sqlite3_column_bytes(st, col);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string();
}

// Log lines are one line each; SQLite's check reports come as several.
std::string oneLine(std::string text) {
    const std::string banner = "*** in database main ***\n";
    if (text.rfind(banner, 0) == 0) text.erase(0, banner.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "; ");
    return text;
}

// The exact bits win when they agree with the readable value; a hand-edited fvalue wins
// when they do not.
double storedFloat(sqlite3_stmt* row) {
    const double readable = sqlite3_column_type(row, 3) == SQLITE_NULL
                                ? std::numeric_limits<double>::quiet_NaN()
                                : sqlite3_column_double(row, 3);
    if (sqlite3_column_type(row, 2) != SQLITE_INTEGER) return readable;
    const auto bits = static_cast<uint32_t>(sqlite3_column_int64(row, 2));
    const float exact = std::bit_cast<float>(bits);
    const float approx = toFloat(readable);
    const bool agree = std::isnan(exact) ? std::isnan(approx) : exact == approx;
    return agree ? exact : readable;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

bool pathTaken(const std::string& base) {
    std::error_code ec;
    if (fs::exists(base, ec) || ec) return true;
    for (const char* suffix : kCompanions) {
        if (fs::exists(base + suffix, ec) || ec) return true;
    }
    return false;
}

// Renames the file and its SQLite companions to "<file>.corrupt-<stamp>[-N]". The companions go
// too: a stale WAL left beside a fresh database would be replayed into it.
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".corrupt-" + utcStamp();
    std::string target = base;
    for (int n = 2; pathTaken(target); ++n) {
        if (n > 10000) {
            error = "no free name next to it";
            return std::nullopt;
        }
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* suffix : kCompanions) {
        fs::path companion = file.string() + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, target + suffix, ec);
        if (ec) {
            error = "moved it to " + target + " but not " + companion.string() + " (" +
                    ec.message() + ")";
            return std::nullopt;
        }
    }
    return fs::path(target);
}

// A file name as an SQLite URI path: the characters URIs give a meaning to are escaped.
std::string uriPath(const fs::path& file) {
    std::string out;
    for (unsigned char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

namespace storeimpl {

// The OS error only means something for codes that come from a system call; elsewhere it is stale.
bool carriesSystemError(int rc) {
    rc &= 0xff;
    return rc == SQLITE_IOERR || rc == SQLITE_CANTOPEN || rc == SQLITE_FULL || rc == SQLITE_PERM ||
           rc == SQLITE_READONLY;
}

std::string describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys != 0 && carriesSystemError(rc)) {
        text += ": " + std::error_code(sys, std::generic_category()).message();
    }
    return text;
}

// Runs one statement to completion; `firstText` receives column 0 of the first row, if any.
int runSql(sqlite3* db, const char* sql, std::string* firstText) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (first && firstText) *firstText = columnText(st, 0);
        first = false;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace storeimpl

void PrefStore::Impl::closeDb() {
    for (sqlite3_stmt** st : {&upsert, &erase, &eraseAll, &checkpoint}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    onDisk.clear();
}

PrefStore::Impl::Attempt PrefStore::Impl::failed(int rc, PrefMap& into) {
    Attempt a{isCorruption(rc) ? Outcome::Corrupt : Outcome::Failed, describe(db, rc)};
    closeDb();
    into.clear();
    return a;
}

PrefStore::Impl::Attempt PrefStore::Impl::damaged(std::string reason, PrefMap& into) {
    closeDb();
    into.clear();
    return {Outcome::Corrupt, std::move(reason)};
}

// Proves the open file is a sound store of ours (or an empty database) and reads it, all
// before anything is written to it: a file that goes aside keeps exactly the bytes it had.
PrefStore::Impl::Attempt PrefStore::Impl::inspect(PrefMap& into) {
    std::string check;
    int rc = runSql(db, "PRAGMA quick_check(1)", &check);
    if (rc != SQLITE_OK) return failed(rc, into);
    if (check != "ok") return damaged("integrity check failed: " + oneLine(check), into);

    std::string kind;
    rc = runSql(db, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE", &kind);
    if (rc != SQLITE_OK) return failed(rc, into);
    if (!kind.empty() && kind != "table") {
        return damaged("not a preference store: \"prefs\" is a " + kind, into);
    }
    if (kind.empty()) {
        // An empty database is a store we made and never wrote; one holding other things is
        // another program's file, which must reach the side untouched.
        std::string objects;
        rc = runSql(db, "SELECT count(*) FROM sqlite_master", &objects);
        if (rc != SQLITE_OK) return failed(rc, into);
        if (objects != "0") {
            return damaged("not a preference store: it holds " + objects +
                               " other tables or indexes and no \"prefs\" table",
                           into);
        }
        into.clear();
        return {Outcome::Ok, {}};
    }
    // A prefs table with other columns or no key constraint is somebody else's too.
    for (const char* sql : {kSelectAll, kUpsert}) {
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if ((rc & 0xff) == SQLITE_ERROR) {
            return damaged(std::string("not a preference store: ") + sqlite3_errmsg(db), into);
        }
        if (rc != SQLITE_OK) return failed(rc, into);
    }
    // A row SQLite cannot read means a damaged file.
    rc = load(into);
    if (rc != SQLITE_OK) return failed(rc, into);
    return {Outcome::Ok, {}};
}

PrefStore::Impl::Attempt PrefStore::Impl::openDatabase(const fs::path& path, bool existing,
                                                       PrefMap& into) {
    int flags = SQLITE_OPEN_READWRITE | (existing ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, storefaults::vfsName());
    if (rc != SQLITE_OK) return failed(rc, into);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // While the file is in doubt, closing must not fold its WAL into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool readOnly = sqlite3_db_readonly(db, "main") == 1;

    Attempt checked = inspect(into);
    if (checked.outcome != Outcome::Ok) return checked;
    if (readOnly) {
        closeDb();
        return {Outcome::ReadOnly, "the file is read-only"};
    }

    std::string mode;
    rc = runSql(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return failed(rc, into);
    if (mode != "wal") {
        Log::warn("store " + label + " runs in journal mode " + mode + " instead of wal",
                  kCategory);
    }
    // NORMAL in WAL mode: each commit is written to the WAL before it returns, so a killed
    // process loses nothing; fsync waits for checkpoints and save().
    rc = runSql(db, "PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) rc = runSql(db, kCreateTable);
    if (rc != SQLITE_OK) return failed(rc, into);

    struct {
        sqlite3_stmt** st;
        const char* sql;
    } prepared[] = {{&upsert, kUpsert},
                    {&erase, "DELETE FROM prefs WHERE key = ?1"},
                    {&eraseAll, "DELETE FROM prefs"},
                    {&checkpoint, "PRAGMA wal_checkpoint(FULL)"}};
    for (auto& p : prepared) {
        rc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.st, nullptr);
        if (rc != SQLITE_OK) return failed(rc, into);
    }

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    onDisk = path;
    return {Outcome::Ok, {}};
}

int PrefStore::Impl::load(PrefMap& into) {
    into.clear();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        PrefEntry e;
        e.key = columnText(st, 0);
        switch (sqlite3_column_int(st, 1)) {
            case kTypeInt:
                e.type = PrefType::Int;
                e.intValue = sqlite3_column_int64(st, 2);
                break;
            case kTypeFloat:
                e.type = PrefType::Float;
                e.floatValue = storedFloat(st);
                break;
            case kTypeString:
                e.type = PrefType::String;
                e.stringValue = columnText(st, 4);
                break;
            default:
                ++skipped;
                continue;
        }
        std::string key = e.key;
        into.emplace(std::move(key), std::move(e));
    }
    sqlite3_finalize(st);
    if (skipped > 0) {
        Log::warn(
            "store " + label + ": ignored " + std::to_string(skipped) + " entries of unknown type",
            kCategory);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads a store read-only, leaving no trace: with a WAL beside it (a game running, or killed)
// through SQLite's read-only mode, which reads the WAL but never checkpoints, deletes or
// creates it; without one, as an immutable file, which needs no WAL index either.
PrefStore::Impl::Attempt PrefStore::Impl::readWithoutWriting(const fs::path& path,
                                                             const std::string& label,
                                                             PrefMap& into) {
    const std::string base = path.string();
    const bool wal = exists(base + "-wal");
    std::string uri = "file:" + uriPath(path) + (wal ? "?mode=ro" : "?immutable=1");
    if (wal && !exists(base + "-shm")) uri += "&readonly_shm=1";
    Impl reader;
    reader.label = label;
    int rc = sqlite3_open_v2(uri.c_str(), &reader.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             storefaults::vfsName());
    if (rc != SQLITE_OK) return reader.failed(rc, into);
    sqlite3_busy_timeout(reader.db, kBusyTimeoutMs);
    sqlite3_db_config(reader.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Attempt a = reader.inspect(into);
    reader.closeDb();
    return a;
}

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PrefStore::~PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::openInMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore(std::make_unique<Impl>()));
}

std::unique_ptr<PrefStore> PrefStore::openReadOnly(const fs::path& file, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        error = file.string() + " is a directory, not a store file";
        return nullptr;
    }
    if (!fs::exists(file, ec)) {
        error = ec ? file.string() + ": " + ec.message() : file.string() + " does not exist";
        return nullptr;
    }
    if (::access(file.c_str(), R_OK) != 0) {
        error = file.string() + ": " + std::error_code(errno, std::generic_category()).message();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->label = file.string();
    impl->file = file;
    impl->view = true;
    Impl::Attempt a = Impl::readWithoutWriting(file, impl->label, impl->values);
    if (a.outcome != Impl::Outcome::Ok) {
        error = file.string() + " cannot be read as a store: " + a.reason;
        return nullptr;
    }
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
}

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& file) {
    using Outcome = Impl::Outcome;
    auto impl = std::make_unique<Impl>();
    impl->label = file.string();
    impl->file = file;
    const std::string where = impl->label;

    auto inMemory = [](const std::string& why) {
        Log::error(why + "; running in memory only, nothing will be saved", kCategory);
        auto store = openInMemory();
        store->impl_->stopReason = why;
        store->lastError_ = why;
        return store;
    };
    // The file is sound but cannot take writes: play on with its values, and write them back
    // once it can.
    auto withSavedValues = [&](const std::string& why) {
        Log::error(why + "; running in memory with its " + std::to_string(impl->values.size()) +
                       " saved values, changes will not be saved for now",
                   kCategory);
        impl->reconnectable = true;
        impl->stopReason = why;
        impl->nextRetry = std::chrono::steady_clock::now() + impl->retryEvery;
        auto store = std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
        store->lastError_ = why;
        return store;
    };
    auto onDisk = [&](std::unique_ptr<Impl> ready) {
        return std::unique_ptr<PrefStore>(new PrefStore(std::move(ready)));
    };

    if (file.empty()) return inMemory("store path is empty");
    std::error_code ec;
    if (fs::path parent = file.parent_path(); !parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) {
            return inMemory("store " + where + ": could not create its directory " +
                            parent.string() + " (" + ec.message() + ")");
        }
    }

    const bool existed = fs::exists(file, ec) || ec;
    Impl::Attempt first = impl->openDatabase(file, existed, impl->values);
    if (first.outcome == Outcome::Ok) return onDisk(std::move(impl));
    if (first.outcome == Outcome::ReadOnly || (first.outcome == Outcome::Failed && existed)) {
        // Writing is what failed, not the file: read it without writing before anything else.
        Impl::Attempt look = Impl::readWithoutWriting(file, where, impl->values);
        if (look.outcome == Outcome::Ok) {
            return withSavedValues("store " + where + " cannot be written (" + first.reason + ")");
        }
        if (look.outcome == Outcome::Corrupt && first.outcome == Outcome::Failed) {
            first = look;  // damaged as well as unwritable: set aside below, if the folder lets us
        } else {
            return inMemory("store " + where + " could not be opened (" + first.reason + ")");
        }
    }
    if (first.outcome == Outcome::Failed || !existed) {
        std::string reason = first.reason;
        // SQLite's errno here is from its last fallback attempt; say what actually stops us.
        const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        if (!existed && ::access(dir.c_str(), W_OK) != 0) {
            reason = "directory " + dir.string() + " is not writable: " +
                     std::error_code(errno, std::generic_category()).message();
        }
        if (!existed && !fs::is_directory(file, ec)) {
            // Nothing saved yet: play in memory and start the file once the folder allows it.
            const std::string why = "store " + where + " could not be created (" + reason + ")";
            Log::error(why + "; running in memory, nothing is saved until it can be", kCategory);
            auto store = openInMemory();
            store->impl_->stopReason = why;
            store->lastError_ = why;
            store->impl_->file = file;
            store->impl_->label = where;
            store->impl_->reconnectable = true;
            store->impl_->nextRetry = std::chrono::steady_clock::now() + store->impl_->retryEvery;
            return store;
        }
        return inMemory("store " + where +
                        (existed ? " could not be opened (" : " could not be created (") + reason +
                        ")");
    }

    const std::string head = "store " + where + " is unreadable (" + first.reason + ")";
    std::string moveError;
    std::optional<fs::path> aside = moveAside(file, moveError);
    if (!aside) return inMemory(head + "; could not move it aside (" + moveError + ")");
    Impl::Attempt fresh = impl->openDatabase(file, false, impl->values);
    if (fresh.outcome != Outcome::Ok) {
        return inMemory(head + "; moved it aside to " + aside->string() +
                        " but could not create a fresh store (" + fresh.reason + ")");
    }
    Log::error(head + "; moved it aside to " + aside->string() + " and starting with defaults",
               kCategory);
    auto store = onDisk(std::move(impl));
    store->lastError_ = head;
    return store;
}

bool PrefStore::Impl::tryReconnect(std::string& lastError, bool force) {
    auto now = std::chrono::steady_clock::now();
    if (!reconnectable || db || (!force && now < nextRetry)) return false;
    nextRetry = now + retryEvery;
    std::error_code ec;
    const bool existed = fs::exists(file, ec);
    PrefMap onFile;
    Attempt a = openDatabase(file, existed, onFile);
    if (a.outcome != Outcome::Ok) return false;
    // Memory is the file's values plus every change since; it goes back in one commit.
    pending = true;
    if (!resync(lastError)) {
        closeDb();
        pending = false;
        return false;
    }
    reconnectable = false;
    return true;
}

}  // namespace wf
