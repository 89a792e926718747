// Log: plain diagnostic lines with a level and a category, to stderr and to capture sinks.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

enum class LogLevel { Info, Warn, Error };

struct LogLine {
    LogLevel level;
    std::string category;  // "game" for the game's own lines, else "store", "scene", "core", ...
    std::string text;      // exactly as written; tests compare this
};

class Log {
  public:
    // Game lines are quoted exactly; platform lines pass their category ("store", "scene", ...).
    static void info(std::string_view text, std::string_view category = "game");
    static void warn(std::string_view text, std::string_view category = "game");
    static void error(std::string_view text, std::string_view category = "game");
    static void write(LogLevel level, std::string_view category, std::string_view text);

    // Lines below this level are not printed to stderr (captures still see them).
    static void setStderrLevel(LogLevel level);
    static void setStderrEnabled(bool on);

    using Sink = std::function<void(const LogLine&)>;
    static int addSink(Sink sink);  // returns an id for removeSink
    static void removeSink(int id);

    static const char* levelName(LogLevel level);
};

// Records every line written while it lives. Safe to read from the test's thread after the fact.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    bool contains(std::string_view text) const;  // any line whose text contains `text`
    int count(LogLevel level) const;
    void clear();
    std::string dump() const;  // all lines, one per row, for failure messages

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    int id_;
};

}  // namespace wf
