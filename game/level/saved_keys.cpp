// The saved-key table.
#include "game/level/saved_keys.h"

#include <cctype>

namespace wf::keys {

// Builds the names of numbered keys and looks keys up in one fixed table. A family has a single
// row whose key ends in the placeholder N, and find cuts that letter off to get the prefix, so the
// text built here and in vehicle must agree with those rows.
std::string levels(int n) {
    return "Levels" + std::to_string(n);
}
std::string vehicle(int n) {
    return "Vehicle" + std::to_string(n);
}

const std::vector<KeyInfo>& table() {
    // Built on the first call and const from then on, so the pointers find hands out into it stay
    // valid.
    static const std::vector<KeyInfo> t = {
        {sco, PrefType::Int, "0"},
        {Total_Cash, PrefType::Int, "0"},
        {LevelCash, PrefType::Int, "0"},
        {Checkpoint, PrefType::Int, "0"},
        {"LevelsN", PrefType::Int, "0", true},
        {"VehicleN", PrefType::Int, "0", true},
        {UnlockAllCars, PrefType::Int, "0"},
        {Music, PrefType::Float, "0"},
        {Sound, PrefType::Float, "0"},
        {Voice, PrefType::Float, "0"},
        {Quality, PrefType::Int, "0"},
        {Fullscreen, PrefType::Int, "0"},
        {WindowWidth, PrefType::Int, "0"},
        {WindowHeight, PrefType::Int, "0"},
        {Subtitles, PrefType::Int, "0"},
        {TextSize, PrefType::Int, "0"},
        {MobileControl, PrefType::Int, "0"},
        {UserName, PrefType::String, ""},
        {CompanyName, PrefType::String, ""},
        {SelectedIndex, PrefType::Int, "0"},
        {SelectedProfileIndex, PrefType::Int, "0"},
        {CurrentDay, PrefType::Int, "0"},
        {LastClaimTime, PrefType::String, kMinDateTime},
        {TotalRewards, PrefType::Int, "0"},
        {DailyDay, PrefType::Int, "0"},
        {DailyClaimTime, PrefType::String, kMinDateTime},
        {MainMenu, PrefType::Int, "0"},
    };
    return t;
}

const KeyInfo* find(std::string_view key) {
    for (auto& k : table()) {
        if (!k.family) {
            if (k.key == key) return &k;
            continue;
        }
        // "LevelsN" gives the prefix "Levels", so the key "Levels12" leaves the digits "12".
        std::string_view prefix = std::string_view(k.key).substr(0, k.key.size() - 1);
        // A bare prefix such as "Levels" is refused here, which guarantees that digits[0] below
        // exists.
        if (!key.starts_with(prefix) || key.size() == prefix.size()) continue;
        std::string_view digits = key.substr(prefix.size());
        bool ok = digits.size() == 1 || digits[0] != '0';  // no leading zeros
        // The cast is needed because isdigit is undefined for negative char values.
        for (char c : digits) ok = ok && std::isdigit(static_cast<unsigned char>(c));
        if (ok) return &k;
    }
    return nullptr;
}

}  // namespace wf::keys
