// Device: clock, random numbers, machine facts and the link opener.
#include "platform/device/device.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/core/log.h"

// Runs a local clock, converts its times to and from text, and draws random numbers from one
// seedable generator. The clock follows the system until a time is set; after that it is a base
// time plus the seconds fed in by tickFrame. The same tick moves a separate real-time counter,
// which decides when a player notice expires, and collects finished link openers. A link that
// cannot start is reported at once from openLink, while one whose program fails later is reported
// from the tick that reaps it.
extern char** environ;

namespace wf {

namespace {

// Each pass reads a label and its number, then drops the rest of the line, such as the unit. The
// value is in kB, so 16384000 gives 16000 MB. If the file cannot be read or has no such line, 4096
// is returned.
int readMemoryMB() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kb = 0;
    while (in >> key >> kb) {
        if (key == "MemTotal:") return int(kb / 1024);
        in.ignore(1 << 16, '\n');
    }
    return 4096;
}

}  // namespace

std::optional<LocalTime> parseIsoLocal(std::string_view text) {
    std::string why;
    return parseClockTime(text, why);
}

// `why` holds the general message from the start, so the early returns need not set it; only the
// year check replaces it, and success clears it.
std::optional<LocalTime> parseClockTime(std::string_view text, std::string& why) {
    why = "not a local time like 2026-12-23T08:00:00";
    int y, mo, d, h = 0, mi = 0, s = 0;
    std::string buf(text);
    char sep = 0;
    int consumed = 0;
    // %n stores how many characters were read and does not count towards the 7 conversions. For
    // "2026-12-23T08:00:00.25" it gives 19, leaving ".25" to be checked below.
    if (std::sscanf(buf.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s,
                    &consumed) != 7 ||
        (sep != 'T' && sep != ' '))
        return std::nullopt;
    std::string_view rest = std::string_view(buf).substr(size_t(consumed));
    if (!rest.empty() && rest[0] == '.') {  // fractional seconds are accepted and dropped
        rest.remove_prefix(1);
        while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0])))
            rest.remove_prefix(1);
    }
    if (!rest.empty()) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    // Checked before any conversion: a year far out overflows the clock's time points.
    if (y < kClockFirstYear || y > kClockLastYear) {
        why = "the year " + std::to_string(y) + " is outside the clock's range (" +
              std::to_string(kClockFirstYear) + " to " + std::to_string(kClockLastYear) + ")";
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == std::time_t(-1) && !(y == 1969 && mo == 12 && d == 31)) return std::nullopt;
    // mktime carries an impossible day into the next month: 2026-02-31 becomes 3 March, so the day
    // no longer matches.
    if (tm.tm_mday != d) return std::nullopt;  // 31 February and the like
    why.clear();
    return std::chrono::system_clock::from_time_t(t);
}

bool inClockRange(LocalTime t) {
    // By the local calendar, as the texts count years.
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // localtime_r returns null when the year does not fit its field, which counts as out of range.
    if (!localtime_r(&tt, &tm)) return false;
    const long year = long(tm.tm_year) + 1900;
    return year >= kClockFirstYear && year <= kClockLastYear;
}

std::string formatIsoLocal(LocalTime t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

Device::Device() : rng_(std::random_device{}()), memoryMB_(readMemoryMB()) {}

LocalTime Device::now() const {
    if (!clockSet_) return std::chrono::system_clock::now();
    // The whole sum is rounded to milliseconds on each call and never stored back, so rounding
    // errors do not build up over frames.
    auto ms = std::chrono::milliseconds(std::llround(sinceSet_ * 1000.0));
    return base_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(ms);
}

void Device::setClock(LocalTime t) {
    clockSet_ = true;
    base_ = t;
    sinceSet_ = 0;
}

bool Device::advanceClock(double seconds) {
    // About 230 years either way is already outside the range; larger values must not reach the
    // millisecond conversion in now().
    constexpr double kSpan = 240.0 * 366 * 86400;
    if (!std::isfinite(seconds) || std::abs(seconds) > kSpan) return false;
    const bool wasSet = clockSet_;
    const LocalTime base = base_;
    const double since = sinceSet_;
    // An unset clock is first pinned to the system time, because only a set clock uses sinceSet_.
    if (!clockSet_) setClock(std::chrono::system_clock::now());
    sinceSet_ += seconds;
    if (inClockRange(now())) return true;
    // The step is tried first and judged by now(), so a refusal restores all three fields. A clock
    // that was following the system goes back to doing so.
    clockSet_ = wasSet, base_ = base, sinceSet_ = since;
    return false;
}

void Device::tickFrame(double realSeconds) {
    if (clockSet_) sinceSet_ += realSeconds;
    // Advances even when no clock is set, and before the reaping, so a notice raised there gets
    // its full time from this frame.
    realTime_ += realSeconds;
    if (!opening_.empty()) reapLinks();
}

void Device::reapLinks() {
    std::erase_if(opening_, [this](const Opening& o) {
        int status = 0;
        // WNOHANG keeps the frame from blocking. The result is 0 while the child runs and its pid
        // once it has ended; on an error the entry is dropped without a notice, since status then
        // says nothing.
        pid_t done = waitpid(o.pid, &status, WNOHANG);
        if (done == 0) return false;  // still running
        if (done == o.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            tellPlayer(
                "This link could not be opened: no program on this system took it "
                "(xdg-open gave up). The address is " +
                o.url);
        return true;
    });
}

Device::~Device() {
    // Whatever has finished is reaped; the rest outlive the game as the browser does.
    reapLinks();
}

// There is one notice slot: a new text replaces the old one and restarts the time. Told at real
// time 10, it shows until just before 16.
void Device::tellPlayer(std::string text) {
    Log::warn(text, "device");
    notice_ = std::move(text);
    noticeUntil_ = realTime_ + kNoticeSeconds;
}

const std::string& Device::playerNotice() const {
    static const std::string none;
    return realTime_ < noticeUntil_ ? notice_ : none;
}

void Device::seed(std::uint64_t s) {
    rng_.seed(s);
}

float Device::value() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
}

int Device::range(int minIncl, int maxExcl) {
    // The distribution needs a lower bound no greater than its upper one, so an empty range
    // returns minIncl without drawing. range(0, 3) gives 0, 1 or 2.
    if (maxExcl <= minIncl) return minIncl;
    return std::uniform_int_distribution<int>(minIncl, maxExcl - 1)(rng_);
}

float Device::range(float minIncl, float maxIncl) {
    if (maxIncl <= minIncl) return minIncl;
    return std::uniform_real_distribution<float>(minIncl, maxIncl)(rng_);
}

bool Device::openLink(std::string_view url) {
    bool http = url.starts_with("https://") || url.starts_with("http://");
    bool clean = true;
    // Rejects spaces and control characters anywhere in the address. The unsigned type keeps bytes
    // from 0x80 up from turning negative and failing the test.
    for (unsigned char ch : url) clean = clean && ch > 0x20 && ch != 0x7f;
    if (!http || !clean) {
        Log::warn("refused to open '" + std::string(url) + "': only http and https links open",
                  "device");
        return false;
    }
    lastLink_ = std::string(url);
    if (!linksEnabled_) {
        Log::info("link (not opened in this run): " + lastLink_, "device");
        return true;
    }
    // argv takes writable char pointers, so the program name and the address are passed as local
    // copies.
    std::string arg = lastLink_;
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid;
    // posix_spawnp returns the error number itself. Success only means the program was started;
    // its exit status is read later in reapLinks.
    if (int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); err != 0) {
        tellPlayer(err == ENOENT
                       ? "This link cannot open here: xdg-open is not installed (package "
                         "xdg-utils). The address is " +
                             lastLink_
                       : "This link could not be opened (" + std::string(std::strerror(err)) +
                             "). The address is " + lastLink_);
        return false;
    }
    // It may run a while (some desktops wait for the browser); it is reaped as it finishes.
    opening_.push_back({pid, lastLink_});
    return true;
}

}  // namespace wf
