// Log: fan-out of diagnostic lines to stderr and to registered sinks.
#include "platform/core/log.h"

#include <cstdio>
#include <map>

namespace wf {
namespace {

// Shared by every thread that logs. The mutex guards the sink table, the id counter and both
// stderr settings. Since ids only grow and the map is ordered by id, sinks run in the order they
// were added.
struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    LogLevel stderrLevel = LogLevel::Info;
    bool stderrEnabled = true;
};

// Built on first use, so a line logged from another static object's constructor still finds it
// ready.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view category, std::string_view text) {
    // The views need not end in a null character; these owned copies do, which the %s below
    // depends on.
    LogLine line{level, std::string(category), std::string(text)};
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Relies on the enumerators being declared in rising severity: with the level at Warn, Info is
    // dropped while Warn and Error print.
    if (s.stderrEnabled && level >= s.stderrLevel) {
        std::fprintf(stderr, "[%s] [%s] %s\n", levelName(level), line.category.c_str(),
                     line.text.c_str());
    }
    // Sinks run on the caller's thread with the mutex held, so a sink must not call back into Log:
    // the mutex is not recursive. In return, no sink is still running once removeSink has
    // returned.
    for (auto& [id, sink] : s.sinks) sink(line);
}

void Log::info(std::string_view text, std::string_view category) {
    write(LogLevel::Info, category, text);
}
void Log::warn(std::string_view text, std::string_view category) {
    write(LogLevel::Warn, category, text);
}
void Log::error(std::string_view text, std::string_view category) {
    write(LogLevel::Error, category, text);
}

void Log::setStderrLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().stderrLevel = level;
}

void Log::setStderrEnabled(bool on) {
    std::lock_guard lock(state().mutex);
    state().stderrEnabled = on;
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(state().mutex);
    state().sinks.erase(id);
}

LogCapture::LogCapture() {
    // Registered in the constructor body, when the members the lambda uses already exist. Locks
    // nest in one order: the Log mutex first, then this one.
    id_ = Log::addSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // Must come before the members are destroyed, as another thread may be writing a line right
    // now.
    Log::removeSink(id_);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::string LogCapture::dump() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (auto& l : lines_) {
        out += "[";
        out += Log::levelName(l.level);
        out += "] [" + l.category + "] " + l.text + "\n";
    }
    return out;
}

}  // namespace wf
