// Reading and writing the reward calendars' time stamp.
#include "game/menu/claim_time.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <string>

#include "game/level/saved_keys.h"
#include "platform/core/log.h"

namespace wf::claim {

namespace {

// Turns a saved text into a claim moment and back, and measures the time since it in whole
// milliseconds. The reward strip reads its stamp once at start, then compares elapsedMs with its
// waiting time.
long long toMs(LocalTime t) {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(t).time_since_epoch().count();
}

}  // namespace

Stamp read(PrefStore& prefs, LocalTime now, const char* key) {
    if (!prefs.has(key)) return std::nullopt;
    if (prefs.typeOf(key) == PrefType::String) {
        std::string text = prefs.getString(key);
        if (text == keys::kMinDateTime) return std::nullopt;
        // Years outside the clock's range are refused before any conversion could overflow.
        std::string why;
        if (auto t = parseClockTime(text, why)) return *t;
        Log::warn(std::string(key) + " '" + text + "' cannot be read back (" + why +
                  "); counting from now");
    } else {
        Log::warn(std::string(key) + " is not a text; counting from now");
    }
    // Saving now replaces the unreadable value, so the wait runs on from this moment; otherwise
    // each start would warn and begin the wait again.
    write(prefs, now, key);
    return now;
}

void write(PrefStore& prefs, LocalTime t, const char* key) {
    prefs.setString(key, formatIsoLocal(t));
}

long long elapsedMs(LocalTime now, const Stamp& last) {
    // With no claim yet, a test such as "elapsed < wait" fails, so nothing has to be waited for.
    if (!last) return LLONG_MAX;
    return toMs(now) - toMs(*last);
}

}  // namespace wf::claim
