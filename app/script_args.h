// ScriptRunner: how its commands read numbers and durations, shared by every command family.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>

namespace wf {

inline bool toDouble(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

inline bool toInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

inline std::string numberText(double s) {
    std::ostringstream o;
    o << s;
    return o.str();
}

// The longest a single line may step: a day of frames. Anything longer is a typo, and would not
// fit the frame counter either.
constexpr double kMaxWaitSeconds = 24 * 3600;
constexpr long long kMaxFrames = 24 * 3600 * 60;

// Seconds as a wait line gives them; false for anything outside 0..kMaxWaitSeconds.
inline bool toSeconds(const std::string& s, double& out) {
    return toDouble(s, out) && out >= 0 && out <= kMaxWaitSeconds;
}
inline const std::string kSecondsRange = "wants seconds from 0 to " + numberText(kMaxWaitSeconds);

inline int framesFor(double seconds) {
    return int(std::clamp(std::llround(seconds * 60.0), 0LL, kMaxFrames));
}

}  // namespace wf
