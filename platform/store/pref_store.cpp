// PrefStore: SQLite (WAL) behind an in-memory map, so reads never touch the disk and a failed
// write still leaves the game with the value it asked for. Opening and recovery live in
// pref_store_open.cpp.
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
#include <limits>
#include <system_error>

#include "platform/core/log.h"
#include "platform/store/pref_store_impl.h"

namespace wf {
namespace fs = std::filesystem;
using namespace storeimpl;

namespace {

// Only a handful of distinct write errors exist; the cap just keeps a pathological case bounded.
constexpr size_t kMaxReportedErrors = 16;

const char* typeName(PrefType t) {
    switch (t) {
        case PrefType::Int:
            return "an int";
        case PrefType::Float:
            return "a float";
        case PrefType::String:
            return "a string";
    }
    return "a value";
}

bool syncDirectory(const fs::path& dir, std::string& error) {
    int fd = ::open(dir.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        error = "fsync " + dir.string() + ": " +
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

namespace storeimpl {

// Binding a string_view: an empty view may have a null data(), which SQLite would store as NULL.
int bindText(sqlite3_stmt* st, int index, std::string_view text) {
    return sqlite3_bind_text64(st, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

float toFloat(double d) {
    // An edited file may hold a double beyond float range; converting that directly is undefined.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

}  // namespace storeimpl

PrefEntry& PrefStore::Impl::slot(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) {
        it = values.emplace(std::string(key), PrefEntry{}).first;
        it->second.key = it->first;
    }
    return it->second;
}

bool PrefStore::Impl::fail(std::string what, const std::string& reason, std::string& lastError) {
    lastError = what + ": " + reason;
    stopReason = reason;
    // The key stays out of the log line so a failing disk gives one line, not one per key.
    std::string line =
        "store " + label + ": a write failed (" + reason + "); changes stay in memory only";
    if (reportedErrors.size() < kMaxReportedErrors && reportedErrors.insert(line).second) {
        Log::error(line, kCategory);
    }
    return false;
}

// Steps a bound write statement: its own commit, or part of the batch's transaction.
bool PrefStore::Impl::step(sqlite3_stmt* st, std::string what, std::string& lastError) {
    int rc = sqlite3_step(st);
    std::string reason = rc == SQLITE_DONE ? std::string() : describe(db, rc);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) return true;
    return fail(std::move(what), reason, lastError);
}

bool PrefStore::Impl::persist(const PrefEntry& e, std::string& lastError) {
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
            sqlite3_bind_int64(st, 3, std::bit_cast<uint32_t>(static_cast<float>(e.floatValue)));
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

bool PrefStore::Impl::resync(std::string& lastError) {
    int rc = runSql(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fail("could not save", describe(db, rc), lastError);
    bool ok = step(eraseAll, "could not save", lastError);
    for (auto it = values.begin(); ok && it != values.end(); ++it)
        ok = persist(it->second, lastError);
    if (ok) {
        rc = runSql(db, "COMMIT");
        if (rc != SQLITE_OK) ok = fail("could not save", describe(db, rc), lastError);
    }
    if (!ok) {
        runSql(db, "ROLLBACK");
        return false;
    }
    if (pending || !stopReason.empty()) {
        Log::info("store " + label + ": saving again (" + std::to_string(values.size()) +
                      " values written)",
                  kCategory);
    }
    pending = false;
    stopReason.clear();
    reportedErrors.clear();  // a later failure is news again
    return true;
}

bool PrefStore::Impl::flush(std::string& lastError) {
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
    // The checkpoint syncs what it copies; this covers one that had nothing to copy. It goes
    // through SQLite's own handle: opening and closing another descriptor on the file would drop
    // every lock this process holds on it (POSIX locks are per process and file), after which
    // another program's connection would take itself for the last one and delete our WAL.
    sqlite3_file* handle = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK ||
        !handle || !handle->pMethods) {
        return fail("could not save", "no file handle to sync", lastError);
    }
    rc = handle->pMethods->xSync(handle, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) return fail("could not save", describe(db, rc), lastError);
    // And the directory, for a file whose entry is new.
    fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::string error;
    if (!syncDirectory(dir, error)) return fail("could not save", error, lastError);
    return true;
}

void PrefStore::Impl::warnType(std::string_view key, PrefType stored, PrefType asked) const {
    if (typeWarned.find(key) != typeWarned.end()) return;
    typeWarned.emplace(key);
    Log::warn("store " + (label.empty() ? std::string("in memory") : label) + ": \"" +
                  std::string(key) + "\" holds " + typeName(stored) + ", not " + typeName(asked) +
                  "; reading it as the default",
              kCategory);
}

int PrefStore::getInt(std::string_view key, int defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    if (it->second.type != PrefType::Int) {
        impl_->warnType(key, it->second.type, PrefType::Int);
        return defaultValue;
    }
    // Only an edited file can hold a wider value; clamp rather than wrap.
    return static_cast<int>(std::clamp<long long>(
        it->second.intValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float PrefStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    if (it->second.type != PrefType::Float) {
        impl_->warnType(key, it->second.type, PrefType::Float);
        return defaultValue;
    }
    return toFloat(it->second.floatValue);
}

std::string PrefStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::string(defaultValue);
    if (it->second.type != PrefType::String) {
        impl_->warnType(key, it->second.type, PrefType::String);
        return std::string(defaultValue);
    }
    return it->second.stringValue;
}

bool PrefStore::setInt(std::string_view key, int value) {
    if (impl_->view) return impl_->written([] { return false; }, lastError_);
    PrefEntry& e = impl_->slot(key);
    e.type = PrefType::Int;
    e.intValue = value;
    e.floatValue = 0;
    e.stringValue.clear();
    return impl_->written([&] { return impl_->persist(e, lastError_); }, lastError_);
}

bool PrefStore::setFloat(std::string_view key, float value) {
    if (impl_->view) return impl_->written([] { return false; }, lastError_);
    PrefEntry& e = impl_->slot(key);
    e.type = PrefType::Float;
    e.intValue = 0;
    e.floatValue = value;
    e.stringValue.clear();
    return impl_->written([&] { return impl_->persist(e, lastError_); }, lastError_);
}

bool PrefStore::setString(std::string_view key, std::string_view value) {
    if (impl_->view) return impl_->written([] { return false; }, lastError_);
    PrefEntry& e = impl_->slot(key);
    e.type = PrefType::String;
    e.intValue = 0;
    e.floatValue = 0;
    e.stringValue.assign(value);
    return impl_->written([&] { return impl_->persist(e, lastError_); }, lastError_);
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
    if (impl_->view) return impl_->written([] { return false; }, lastError_);
    if (auto it = impl_->values.find(key); it != impl_->values.end()) impl_->values.erase(it);
    return impl_->written(
        [&] {
            bindText(impl_->erase, 1, key);
            return impl_->step(impl_->erase, "could not delete \"" + std::string(key) + "\"",
                               lastError_);
        },
        lastError_);
}

bool PrefStore::deleteAll() {
    if (impl_->view) return impl_->written([] { return false; }, lastError_);
    impl_->values.clear();
    return impl_->written(
        [&] { return impl_->step(impl_->eraseAll, "could not delete all", lastError_); },
        lastError_);
}

bool PrefStore::save() {
    Impl& s = *impl_;
    if (s.depth > 0) {
        s.saveAsked = true;  // once, after the batch's commit
        return true;
    }
    if (!s.db) {
        if (s.reconnectable && s.tryReconnect(lastError_, true)) return s.flush(lastError_);
        // The fallback was logged when it happened; saving again is no new failure.
        lastError_ = s.view ? "a read-only view of the store takes no writes"
                            : "running in memory only; nothing is saved";
        return false;
    }
    if (s.pending && !s.resync(lastError_)) return false;
    return s.flush(lastError_);
}

PrefStore::Batch PrefStore::batch() {
    Impl& s = *impl_;
    if (s.depth++ == 0) {
        s.before = s.values;
        s.broken = s.abandoned = s.saveAsked = false;
        s.txOpen = false;
        if (s.db && !s.pending) {
            int rc = runSql(s.db, "BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) {
                s.txOpen = true;
            } else {
                s.broken = true;
                s.fail("could not begin a group of writes", describe(s.db, rc), lastError_);
            }
        }
    }
    return Batch(this);
}

PrefStore::Batch::Batch(Batch&& other) noexcept : store_(other.store_) {
    other.store_ = nullptr;
}

PrefStore::Batch::~Batch() {
    if (!store_) return;
    Impl& s = *store_->impl_;
    if (--s.depth > 0) {
        s.abandoned = true;  // the outermost batch will not commit a group with a hole in it
        return;
    }
    if (s.txOpen) runSql(s.db, "ROLLBACK");
    s.txOpen = false;
    s.values = std::move(s.before);
    s.before.clear();
}

bool PrefStore::Batch::commit() {
    if (!store_) return false;
    PrefStore& store = *store_;
    store_ = nullptr;
    Impl& s = *store.impl_;
    std::string& lastError = store.lastError_;
    if (--s.depth > 0) return true;  // the outermost batch commits
    if (s.abandoned) {
        if (s.txOpen) runSql(s.db, "ROLLBACK");
        s.txOpen = false;
        s.values = std::move(s.before);
        s.before.clear();
        lastError = "a part of the group was abandoned; nothing of it was kept";
        return false;
    }
    s.before.clear();
    const bool saveAsked = s.saveAsked;
    s.saveAsked = false;
    if (s.view) return false;
    if (!s.db) {
        // Memory holds the whole group; the file gets it with the rest once it can.
        if (s.reconnectable && s.tryReconnect(lastError, saveAsked))
            return !saveAsked || s.flush(lastError);
        return false;
    }
    if (s.broken || s.pending) {
        if (s.txOpen) runSql(s.db, "ROLLBACK");
        s.txOpen = false;
        s.pending = true;
        if (!s.resync(lastError)) return false;
        return !saveAsked || s.flush(lastError);
    }
    s.txOpen = false;
    int rc = runSql(s.db, "COMMIT");
    if (rc != SQLITE_OK) {
        std::string reason = describe(s.db, rc);
        runSql(s.db, "ROLLBACK");
        s.pending = true;
        return s.fail("could not save a group of writes", reason, lastError);
    }
    return !saveAsked || s.flush(lastError);
}

const fs::path& PrefStore::path() const {
    return impl_->onDisk;
}

std::string PrefStore::notice() const {
    const Impl& s = *impl_;
    if (s.view) return "";
    if (s.db && !s.pending) return "";
    if (!s.db && !s.reconnectable && s.stopReason.empty()) return "";  // in memory on purpose
    // The player gets the gist; the log line holds the file and the system's words.
    std::string why = s.stopReason.empty() ? lastError_ : s.stopReason;
    auto says = [&](const char* text) { return why.find(text) != std::string::npos; };
    const char* gist = says("No space left") || says("disk is full") || says("too large")
                           ? "the disk is full"
                       : says("Read-only") || says("read-only") || says("readonly") ||
                               says("Permission denied") || says("not writable")
                           ? "the save folder is read-only"
                           : "the save file cannot be written";
    return std::string("Progress is not being saved: ") + gist;
}

void PrefStore::setRetryInterval(std::chrono::milliseconds every) {
    impl_->retryEvery = every;
    impl_->nextRetry = std::chrono::steady_clock::now() + every;
}

void PrefStore::maintain() {
    Impl& s = *impl_;
    if (s.depth > 0 || s.view) return;
    if (!s.db) {
        if (s.reconnectable) s.tryReconnect(lastError_);
        return;
    }
    if (!s.pending) return;
    auto now = std::chrono::steady_clock::now();
    if (now < s.nextRetry) return;
    s.nextRetry = now + s.retryEvery;
    s.resync(lastError_);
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
