// The reward calendars' shared time stamp "LastClaimTime": reading it back safely, writing it,
// and the time elapsed since it, in whole milliseconds.
#pragma once

#include <optional>

#include "game/level/saved_keys.h"
#include "platform/device/device.h"
#include "platform/store/pref_store.h"

namespace wf::claim {

// A claim moment; nullopt stands for the smallest date-and-time value (nothing claimed yet),
// which lies before any time the clock can show.
using Stamp = std::optional<LocalTime>;

// "LastClaimTime" as a stamp: absent, or the smallest value's text, reads as nullopt. A text that
// cannot be read back (another format, a wrong type, a year out of range) logs one warning, is
// treated as `now` (so it grants no free day) and is written back as `now` in the current form.
// `key` is the calendar's own stamp: the seven-day calendar's "LastClaimTime" unless given.
Stamp read(PrefStore& prefs, LocalTime now, const char* key = keys::LastClaimTime);
void write(PrefStore& prefs, LocalTime t, const char* key = keys::LastClaimTime);

// Milliseconds from `last` to `now`; negative when the clock was set back before it; a value
// larger than any wait when nothing was claimed yet.
long long elapsedMs(LocalTime now, const Stamp& last);

}  // namespace wf::claim
