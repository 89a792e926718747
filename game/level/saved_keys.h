// The one list of every saved key: name, type and the value a read of an absent key yields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/store/pref_store.h"

namespace wf::keys {

inline constexpr const char* sco = "sco";
inline constexpr const char* Total_Cash = "Total_Cash";
inline constexpr const char* LevelCash = "LevelCash";
inline constexpr const char* Checkpoint = "Checkpoint";
inline constexpr const char* UnlockAllCars = "UnlockAllCars";
inline constexpr const char* Music = "Music";
inline constexpr const char* Sound = "Sound";
// The settings panel's keys (the music and sound volumes are the two above).
inline constexpr const char* Voice = "Voice";
inline constexpr const char* Quality = "Quality";
inline constexpr const char* Fullscreen = "Fullscreen";
inline constexpr const char* WindowWidth = "WindowWidth";
inline constexpr const char* WindowHeight = "WindowHeight";
inline constexpr const char* Subtitles = "Subtitles";  // 0 hides the voices' captions
inline constexpr const char* TextSize = "TextSize";    // percent of the scene's text sizes
inline constexpr const char* MobileControl = "MobileControl";
inline constexpr const char* UserName = "UserName";
inline constexpr const char* CompanyName = "CompanyName";
inline constexpr const char* SelectedIndex = "SelectedIndex";
inline constexpr const char* SelectedProfileIndex = "SelectedProfileIndex";
inline constexpr const char* CurrentDay = "CurrentDay";
inline constexpr const char* LastClaimTime = "LastClaimTime";
inline constexpr const char* TotalRewards = "TotalRewards";
// The daily strip's own day counter and stamp, so that it never moves the seven-day calendar's
// (a day it moved there showed as "Claimed" and was never paid). Started from the shared pair
// where an older save has only those.
inline constexpr const char* DailyDay = "DailyDay";
inline constexpr const char* DailyClaimTime = "DailyClaimTime";
inline constexpr const char* MainMenu = "MainMenu";

// The two key families: the prefix followed by the decimal index, no padding or separator.
std::string levels(int n);   // "Levels0" .. "Levels4": 1 = level n completed
std::string vehicle(int n);  // "Vehicle0" ..: 1 = vehicle n owned

inline constexpr int kLevelCount = 5;

// The text of the smallest date-and-time value: the default of "LastClaimTime".
inline constexpr const char* kMinDateTime = "0001-01-01T00:00:00";

struct KeyInfo {
    std::string key;  // for a family, the prefix followed by "N"
    PrefType type;
    std::string defaultText;  // as shown by dumps; "" for strings that default to empty
    bool family = false;
};

// Every saved key of the game, in one table.
const std::vector<KeyInfo>& table();
// The entry for `key` (a family member matches its family), or nullptr when the game has no
// such key.
const KeyInfo* find(std::string_view key);

}  // namespace wf::keys
