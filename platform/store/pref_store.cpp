// PrefStore: SQLite (WAL) behind an in-memory map, so reads never touch the disk and a failed
// write still leaves the game with the value it asked for.
#include "platform/store/pref_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <system_error>

#include "platform/core/log.h"

namespace wf {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCategory = "store";

// Column "type" values; stable on disk, so never renumber.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// Rides out another connection's short checkpoint without stalling a frame for long.
constexpr int kBusyTimeoutMs = 1000;

// Only a handful of distinct write errors exist; the cap just keeps a pathological case bounded.
constexpr size_t kMaxReportedErrors = 16;

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue REAL, svalue TEXT) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ivalue = excluded.ivalue, "
    "fvalue = excluded.fvalue, svalue = excluded.svalue";
constexpr const char* kSelectAll = "SELECT key, type, ivalue, fvalue, svalue FROM prefs";

bool isCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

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

std::string columnText(sqlite3_stmt* st, int col) {
    const unsigned char* text = sqlite3_column_text(st, col);
    int bytes = sqlite3_column_bytes(st, col);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string();
}

// Binding a string_view: an empty view may have a null data(), which SQLite would store as NULL.
int bindText(sqlite3_stmt* st, int index, std::string_view text) {
    return sqlite3_bind_text64(st, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

// Runs one statement to completion; `firstText` receives column 0 of the first row, if any.
int runSql(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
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

// Log lines are one line each; SQLite's check reports come as several.
std::string oneLine(std::string text) {
    const std::string banner = "*** in database main ***\n";
    if (text.rfind(banner, 0) == 0) text.erase(0, banner.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "; ");
    return text;
}

float toFloat(double d) {
    // An edited file may hold a double beyond float range; converting that directly is undefined.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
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

bool syncPath(const fs::path& path, int flags, std::string& error) {
    int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        error = "fsync " + path.string() + ": " +
                std::error_code(errno, std::generic_category()).message();
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 if it is not one.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t length;
    uint32_t cp;
    uint32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07u, smallest = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Keys and strings are arbitrary bytes; bytes that are not UTF-8 become U+FFFD so the output
// stays valid JSON.
void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (size_t n = utf8SequenceLength(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            out += "\\ufffd";
            ++i;
        }
    }
    out += '"';
}

}  // namespace

struct PrefStore::Impl {
    sqlite3* db = nullptr;  // null for a store that lives in memory only
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* checkpoint = nullptr;
    std::string label;  // the file, as named in log lines
    std::map<std::string, PrefEntry, std::less<>> values;
    std::set<std::string> reportedErrors;

    ~Impl() { closeDb(); }

    void closeDb() {
        for (sqlite3_stmt** st : {&upsert, &erase, &eraseAll, &checkpoint}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    PrefEntry& slot(std::string_view key) {
        auto it = values.find(key);
        if (it == values.end()) {
            it = values.emplace(std::string(key), PrefEntry{}).first;
            it->second.key = it->first;
        }
        return it->second;
    }

    bool fail(std::string what, const std::string& reason, std::string& lastError) {
        lastError = what + ": " + reason;
        // The key stays out of the log line so a failing disk gives one line, not one per key.
        std::string line =
            "store " + label + ": a write failed (" + reason + "); changes stay in memory only";
        if (reportedErrors.size() < kMaxReportedErrors && reportedErrors.insert(line).second) {
            Log::error(line, kCategory);
        }
        return false;
    }

    // Steps a bound write statement; autocommit makes it its own transaction.
    bool step(sqlite3_stmt* st, std::string what, std::string& lastError) {
        int rc = sqlite3_step(st);
        std::string reason = rc == SQLITE_DONE ? std::string() : describe(db, rc);
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) return true;
        return fail(std::move(what), reason, lastError);
    }

    bool persist(const PrefEntry& e, std::string& lastError) {
        if (!db) return true;
        sqlite3_stmt* st = upsert;
        bindText(st, 1, e.key);
        switch (e.type) {
            case PrefType::Int:
                sqlite3_bind_int(st, 2, kTypeInt);
                sqlite3_bind_int64(st, 3, e.intValue);
                sqlite3_bind_null(st, 4);
                sqlite3_bind_null(st, 5);
                break;
            case PrefType::Float:
                // fvalue is the readable value; SQLite turns NaN into NULL and -0.0 into 0, so
                // ivalue keeps the float's exact bits as well.
                sqlite3_bind_int(st, 2, kTypeFloat);
                sqlite3_bind_int64(st, 3,
                                   std::bit_cast<uint32_t>(static_cast<float>(e.floatValue)));
                sqlite3_bind_double(st, 4, e.floatValue);
                sqlite3_bind_null(st, 5);
                break;
            case PrefType::String:
                sqlite3_bind_int(st, 2, kTypeString);
                sqlite3_bind_null(st, 3);
                sqlite3_bind_null(st, 4);
                bindText(st, 5, e.stringValue);
                break;
        }
        return step(st, "could not save \"" + e.key + "\"", lastError);
    }

    enum class Outcome { Ok, ReadOnly, Corrupt, Failed };
    struct Attempt {
        Outcome outcome;
        std::string reason;
    };

    Attempt failed(int rc) {
        Attempt a{isCorruption(rc) ? Outcome::Corrupt : Outcome::Failed, describe(db, rc)};
        closeDb();
        values.clear();
        return a;
    }
    Attempt damaged(std::string reason) {
        closeDb();
        values.clear();
        return {Outcome::Corrupt, std::move(reason)};
    }
    Attempt notAStore(std::string reason) {
        closeDb();
        values.clear();
        return {Outcome::Corrupt, "not a preference store: " + std::move(reason)};
    }

    // Opens the file and proves it is a usable store before writing anything to it.
    Attempt openDatabase(const fs::path& file, bool existing) {
        int flags = SQLITE_OPEN_READWRITE | (existing ? 0 : SQLITE_OPEN_CREATE);
        int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // While the file is in doubt, closing must not fold its WAL into it: a file we move aside
        // keeps exactly the bytes it had.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const bool readOnly = sqlite3_db_readonly(db, "main") == 1;

        std::string check;
        rc = runSql(db, "PRAGMA quick_check(1)", &check);
        if (rc != SQLITE_OK) return failed(rc);
        if (check != "ok") return damaged("integrity check failed: " + oneLine(check));

        std::string kind;
        rc =
            runSql(db, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE", &kind);
        if (rc != SQLITE_OK) return failed(rc);
        if (!kind.empty() && kind != "table") return notAStore("\"prefs\" is a " + kind);
        if (kind == "table") {
            // Probe before the first write: a prefs table with other columns or no key
            // constraint is somebody else's, and their file must reach the side untouched.
            for (const char* sql : {kSelectAll, kUpsert}) {
                sqlite3_stmt* probe = nullptr;
                rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
                sqlite3_finalize(probe);
                if ((rc & 0xff) == SQLITE_ERROR) return notAStore(sqlite3_errmsg(db));
                if (rc != SQLITE_OK) return failed(rc);
            }
        }

        // Read everything before the first write too: a row SQLite cannot read means a damaged
        // file, and that file goes aside as it was.
        rc = kind.empty() ? SQLITE_OK : load();
        if (rc != SQLITE_OK) return failed(rc);
        if (readOnly) {
            // Nothing can be saved, but the saved values still count for this session.
            closeDb();
            return {Outcome::ReadOnly, "the file is read-only"};
        }

        std::string mode;
        rc = runSql(db, "PRAGMA journal_mode=WAL", &mode);
        if (rc != SQLITE_OK) return failed(rc);
        if (mode != "wal") {
            Log::warn("store " + label + " runs in journal mode " + mode + " instead of wal",
                      kCategory);
        }
        // NORMAL in WAL mode: each commit is written to the WAL before it returns, so a killed
        // process loses nothing; fsync waits for checkpoints and save().
        rc = runSql(db, "PRAGMA synchronous=NORMAL");
        if (rc == SQLITE_OK) rc = runSql(db, kCreateTable);
        if (rc != SQLITE_OK) return failed(rc);

        struct {
            sqlite3_stmt** st;
            const char* sql;
        } prepared[] = {{&upsert, kUpsert},
                        {&erase, "DELETE FROM prefs WHERE key = ?1"},
                        {&eraseAll, "DELETE FROM prefs"},
                        {&checkpoint, "PRAGMA wal_checkpoint(FULL)"}};
        for (auto& p : prepared) {
            rc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.st, nullptr);
            if (rc != SQLITE_OK) return failed(rc);
        }

        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {Outcome::Ok, {}};
    }

    int load() {
        values.clear();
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
            values.emplace(std::move(key), std::move(e));
        }
        sqlite3_finalize(st);
        if (skipped > 0) {
            Log::warn("store " + label + ": ignored " + std::to_string(skipped) +
                          " entries of unknown type",
                      kCategory);
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    bool flush(const fs::path& file, std::string& lastError) {
        int rc;
        int busy = 0, logFrames = 0, checkpointed = 0;
        while ((rc = sqlite3_step(checkpoint)) == SQLITE_ROW) {
            busy = sqlite3_column_int(checkpoint, 0);
            logFrames = sqlite3_column_int(checkpoint, 1);
            checkpointed = sqlite3_column_int(checkpoint, 2);
        }
        std::string reason = rc == SQLITE_DONE ? std::string() : describe(db, rc);
        sqlite3_reset(checkpoint);
        if (rc != SQLITE_DONE) return fail("could not save", reason, lastError);
        if (busy != 0 || checkpointed < logFrames) {
            return fail("could not save", "another connection kept the checkpoint from finishing",
                        lastError);
        }
        // The checkpoint syncs what it copies; these cover a checkpoint that had nothing to copy
        // and a file whose directory entry is new.
        fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        std::string error;
        if (!syncPath(file, 0, error) || !syncPath(dir, O_DIRECTORY, error)) {
            return fail("could not save", error, lastError);
        }
        return true;
    }
};

PrefStore::PrefStore(std::unique_ptr<Impl> impl, std::filesystem::path path)
    : impl_(std::move(impl)), path_(std::move(path)) {}

PrefStore::~PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::openInMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore(std::make_unique<Impl>(), {}));
}

std::unique_ptr<PrefStore> PrefStore::open(const std::filesystem::path& file) {
    using Outcome = Impl::Outcome;
    auto impl = std::make_unique<Impl>();
    impl->label = file.string();
    const std::string where = impl->label;

    auto inMemory = [](const std::string& why) {
        Log::error(why + "; running in memory only, nothing will be saved", kCategory);
        auto store = openInMemory();
        store->lastError_ = why;
        return store;
    };
    auto onDisk = [&](std::unique_ptr<Impl> ready) {
        return std::unique_ptr<PrefStore>(new PrefStore(std::move(ready), file));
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
    Impl::Attempt first = impl->openDatabase(file, existed);
    if (first.outcome == Outcome::Ok) return onDisk(std::move(impl));
    if (first.outcome == Outcome::ReadOnly) {
        const std::string why = "store " + where + " cannot be written (" + first.reason + ")";
        Log::error(why + "; running in memory with its " + std::to_string(impl->values.size()) +
                       " saved values, changes will not be saved",
                   kCategory);
        auto store = std::unique_ptr<PrefStore>(new PrefStore(std::move(impl), {}));
        store->lastError_ = why;
        return store;
    }
    if (first.outcome == Outcome::Failed || !existed) {
        std::string reason = first.reason;
        // SQLite's errno here is from its last fallback attempt; say what actually stops us.
        const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        if (!existed && ::access(dir.c_str(), W_OK) != 0) {
            reason = "directory " + dir.string() + " is not writable: " +
                     std::error_code(errno, std::generic_category()).message();
        }
        return inMemory("store " + where +
                        (existed ? " could not be opened (" : " could not be created (") + reason +
                        ")");
    }

    const std::string head = "store " + where + " is unreadable (" + first.reason + ")";
    std::string moveError;
    std::optional<fs::path> aside = moveAside(file, moveError);
    if (!aside) return inMemory(head + "; could not move it aside (" + moveError + ")");
    Impl::Attempt fresh = impl->openDatabase(file, false);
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

int PrefStore::getInt(std::string_view key, int defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end() || it->second.type != PrefType::Int) return defaultValue;
    // Only an edited file can hold a wider value; clamp rather than wrap.
    return static_cast<int>(std::clamp<long long>(
        it->second.intValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float PrefStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end() || it->second.type != PrefType::Float) return defaultValue;
    return toFloat(it->second.floatValue);
}

std::string PrefStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end() || it->second.type != PrefType::String) {
        return std::string(defaultValue);
    }
    return it->second.stringValue;
}

bool PrefStore::setInt(std::string_view key, int value) {
    PrefEntry& e = impl_->slot(key);
    e.type = PrefType::Int;
    e.intValue = value;
    e.floatValue = 0;
    e.stringValue.clear();
    return impl_->persist(e, lastError_);
}

bool PrefStore::setFloat(std::string_view key, float value) {
    PrefEntry& e = impl_->slot(key);
    e.type = PrefType::Float;
    e.intValue = 0;
    e.floatValue = value;
    e.stringValue.clear();
    return impl_->persist(e, lastError_);
}

bool PrefStore::setString(std::string_view key, std::string_view value) {
    PrefEntry& e = impl_->slot(key);
    e.type = PrefType::String;
    e.intValue = 0;
    e.floatValue = 0;
    e.stringValue.assign(value);
    return impl_->persist(e, lastError_);
}

bool PrefStore::has(std::string_view key) const {
    return impl_->values.find(key) != impl_->values.end();
}

std::optional<PrefType> PrefStore::typeOf(std::string_view key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    return it->second.type;
}

// Deleting a key that is not there succeeds: the store ends up as asked.
bool PrefStore::deleteKey(std::string_view key) {
    if (auto it = impl_->values.find(key); it != impl_->values.end()) impl_->values.erase(it);
    if (!impl_->db) return true;
    bindText(impl_->erase, 1, key);
    return impl_->step(impl_->erase, "could not delete \"" + std::string(key) + "\"", lastError_);
}

bool PrefStore::deleteAll() {
    impl_->values.clear();
    if (!impl_->db) return true;
    return impl_->step(impl_->eraseAll, "could not delete all", lastError_);
}

bool PrefStore::save() {
    if (!impl_->db) {
        // The fallback was logged when it happened; saving again is no new failure.
        lastError_ = "running in memory only; nothing is saved";
        return false;
    }
    return impl_->flush(path_, lastError_);
}

std::vector<PrefEntry> PrefStore::entries() const {
    std::vector<PrefEntry> out;
    out.reserve(impl_->values.size());
    for (const auto& [key, entry] : impl_->values) out.push_back(entry);
    return out;
}

std::string PrefStore::toJson() const {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, e] : impl_->values) {
        if (!first) out += ", ";
        first = false;
        appendJsonString(out, key);
        out += ": ";
        switch (e.type) {
            case PrefType::Int:
                out += std::to_string(e.intValue);
                break;
            case PrefType::Float: {
                float f = toFloat(e.floatValue);
                if (!std::isfinite(f)) {
                    out += "null";  // JSON has no NaN or infinity
                    break;
                }
                char buf[32];
                auto res = std::to_chars(buf, buf + sizeof buf, f);  // shortest that reads back
                out.append(buf, res.ptr);
                break;
            }
            case PrefType::String:
                appendJsonString(out, e.stringValue);
                break;
        }
    }
    out += "}";
    return out;
}

std::filesystem::path PrefStore::defaultDataDir() {
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return fs::path(xdg) / "wayfare";
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    if (home.empty()) {
        passwd pw{};
        passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) {
            home = found->pw_dir;
        }
    }
    // With no home at all, the working directory is the only place left.
    if (home.empty()) return fs::path("wayfare");
    return fs::path(home) / ".local" / "share" / "wayfare";
}

}  // namespace wf
