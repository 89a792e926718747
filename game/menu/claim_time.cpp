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

long long toMs(LocalTime t) {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(t).time_since_epoch().count();
}

// The clock's time points span only a few centuries around 1970: a year outside this range is
// refused before it could overflow the conversion.
bool yearInRange(const std::string& text) {
    int year = 0;
    return std::sscanf(text.c_str(), "%4d-", &year) == 1 && year >= 1900 && year <= 2200;
}

}  // namespace

Stamp read(PrefStore& prefs, LocalTime now) {
    if (!prefs.has(keys::LastClaimTime)) return std::nullopt;
    if (prefs.typeOf(keys::LastClaimTime) == PrefType::String) {
        std::string text = prefs.getString(keys::LastClaimTime);
        if (text == keys::kMinDateTime) return std::nullopt;
        if (yearInRange(text)) {
            if (auto t = parseIsoLocal(text)) return *t;
        }
        Log::warn("LastClaimTime '" + text + "' cannot be read back; counting from now");
    } else {
        Log::warn("LastClaimTime is not a text; counting from now");
    }
    write(prefs, now);
    return now;
}

void write(PrefStore& prefs, LocalTime t) { prefs.setString(keys::LastClaimTime, formatIsoLocal(t)); }

long long elapsedMs(LocalTime now, const Stamp& last) {
    if (!last) return LLONG_MAX;
    return toMs(now) - toMs(*last);
}

}  // namespace wf::claim
