// PrefStore: the saved key-value store (int, float, string by key) over SQLite in WAL mode.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

enum class PrefType { Int, Float, String };

struct PrefEntry {
    std::string key;
    PrefType type;
    long long intValue = 0;
    double floatValue = 0;
    std::string stringValue;
};

// Every write reaches the database before it returns (a killed process loses no returned write);
// save() makes the writes durable on disk (checkpoint + fsync). A key keeps the type it was
// written with; reading it as another type gives the default, as a missing key would.
// No operation throws: a failing write logs one "[store]" error line and returns false, and the
// game goes on with the values it has (reads see the new value for the rest of the run).
// Not thread-safe: the game uses it from the main thread only.
class PrefStore {
public:
    // Opens (or creates) the store file. A file that is not a readable store (corrupt, truncated,
    // garbage, failing the integrity check) is renamed aside to "<file>.corrupt-<UTC stamp>" (kept,
    // never deleted), one error line names the path and the reason, and a fresh store is made.
    // If even that fails (read-only directory, full disk) the store runs in memory only, with one
    // error line; nothing is lost that was in memory, but nothing is saved.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& file);
    // An in-memory store, for tests and for when no data directory can be used.
    static std::unique_ptr<PrefStore> openInMemory();
    ~PrefStore();

    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;

    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    bool has(std::string_view key) const;
    std::optional<PrefType> typeOf(std::string_view key) const;
    bool deleteKey(std::string_view key);  // true also when the key was absent; false = failure
    bool deleteAll();
    bool save();  // durable on disk when it returns true; false (no log) for an in-memory store

    std::vector<PrefEntry> entries() const;  // sorted by key
    std::string toJson() const;               // {"key": value, ...} sorted by key, valid JSON

    const std::filesystem::path& path() const { return path_; }  // empty when in memory
    bool persistent() const { return !path_.empty(); }
    const std::string& lastError() const { return lastError_; }

    // The default store location: $XDG_DATA_HOME/wayfare, else ~/.local/share/wayfare.
    static std::filesystem::path defaultDataDir();
    static constexpr const char* kFileName = "prefs.sqlite";

    struct Impl;

private:
    explicit PrefStore(std::unique_ptr<Impl> impl, std::filesystem::path path);
    std::unique_ptr<Impl> impl_;
    std::filesystem::path path_;
    mutable std::string lastError_;
};

}  // namespace wf
