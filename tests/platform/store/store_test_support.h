// Shared bits of the store tests: a temporary folder and the store file inside it.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/store/pref_store.h"
#include "tests/support/temp_dir.h"

namespace wf::testing {

inline std::filesystem::path storeFile(const TempDir& dir) {
    return dir.path() / PrefStore::kFileName;
}

// What SQLite's integrity check says of the file ("ok" when sound).
inline std::string integrityOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// The store file as a process killed right now would leave it: the main file and its WAL, copied
// into `into` (the shared-memory index is rebuilt from the WAL by whoever opens the copy).
inline std::filesystem::path copyAsKilled(const std::filesystem::path& file, const TempDir& into) {
    namespace fs = std::filesystem;
    const fs::path copy = storeFile(into);
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    if (fs::exists(file.string() + "-wal"))
        fs::copy_file(file.string() + "-wal", copy.string() + "-wal",
                      fs::copy_options::overwrite_existing);
    return copy;
}

}  // namespace wf::testing
