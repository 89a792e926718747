// PrefStore: the saved key-value store (int, float, string by key) over SQLite in WAL mode.
#pragma once

#include <chrono>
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
// written with; reading it as another type gives the default, as a missing key would, and logs
// one warning naming the key.
// Writes that belong together (a reward and its pay, a purchase and its ownership) go through a
// Batch: one commit, so a kill or a failing disk leaves all of them or none.
// No operation throws: a failing write logs one "[store]" error line and returns false, and the
// game goes on with the values it has (reads see the new value for the rest of the run). While
// the file cannot take writes (a read-only folder, a full disk) the store keeps every value in
// memory, says so in notice(), tries the file again now and then, and once it can, writes the
// whole of memory back in one commit.
// Not thread-safe: the game uses it from the main thread only.
class PrefStore {
  public:
    // Opens (or creates) the store file. A file that is not a readable store (corrupt, truncated,
    // garbage, failing the integrity check, or another program's SQLite file) is renamed aside to
    // "<file>.corrupt-<UTC stamp>" (kept, never deleted), one error line names the path and the
    // reason, and a fresh store is made. If the file cannot be written (read-only folder, full
    // disk) its saved values are read without writing and the store runs in memory with them,
    // with one error line; nothing is lost that was in memory, and writing resumes when it can.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& file);
    // Reads the store file without changing anything beside it: nothing is created, moved,
    // checkpointed or locked for writing, so it is safe while a game runs on the same folder.
    // nullptr with `error` (one line) when the file cannot be read as a store. Its writes fail.
    static std::unique_ptr<PrefStore> openReadOnly(const std::filesystem::path& file,
                                                   std::string& error);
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

    // A group of writes committed together. Every set and delete while the outermost Batch lives
    // joins one transaction; inner batches join it too. save() asked for inside runs once, after
    // the commit. A Batch destroyed without commit() (an exception, an early return) rolls back:
    // memory and file are as they were before it began.
    class [[nodiscard]] Batch {
      public:
        Batch(Batch&& other) noexcept;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        Batch& operator=(Batch&&) = delete;
        ~Batch();
        // True when the group reached the file (and was saved, if asked). On false the values
        // stay in memory, as a failed single write does.
        bool commit();

      private:
        friend class PrefStore;
        explicit Batch(PrefStore* store) : store_(store) {}
        PrefStore* store_;
    };
    Batch batch();

    std::vector<PrefEntry> entries() const;  // sorted by key
    std::string toJson() const;              // {"key": value, ...} sorted by key, valid JSON

    const std::filesystem::path& path() const;  // empty while the store is in memory
    bool persistent() const { return !path().empty(); }
    const std::string& lastError() const { return lastError_; }

    // "" while every write reaches the file; otherwise one short line for the player saying
    // that progress is not being saved, and why in plain words ("Progress is not being saved:
    // the disk is full"). Stores made in memory on purpose never say it.
    std::string notice() const;
    // Once a frame: a store that stopped saving tries its file again every couple of seconds.
    void maintain();
    void setRetryInterval(std::chrono::milliseconds every);  // 2 s unless a test says otherwise

    // The default store location: $XDG_DATA_HOME/wayfare, else ~/.local/share/wayfare.
    static std::filesystem::path defaultDataDir();
    static constexpr const char* kFileName = "prefs.sqlite";

    struct Impl;

  private:
    explicit PrefStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    mutable std::string lastError_;
};

}  // namespace wf
