// The avatar picker.
#include "game/menu/profile_manager.h"

#include <filesystem>

#include "game/level/saved_keys.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/pref_store.h"

namespace wf {

// Shows the saved avatar and stores a new choice. A picture button calls SetProfile(), which
// writes the number first and then lets LoadProfile() read it back, so startup and a click share
// one path to the display.
void ProfileManager::describe(Describe<ProfileManager>& d) {
    d.field("profileImageDisplay", &ProfileManager::profileImageDisplay)
        .field("profileButtons", &ProfileManager::profileButtons)
        .field("defaultPicture", &ProfileManager::defaultPicture);
    d.handler("LoadProfile", &ProfileManager::LoadProfile);
}

std::string ProfileManager::resourcePath(int n) {
    return "ProfileImages/profile_" + std::to_string(n);
}
std::string ProfileManager::spritePath(int n) {
    return "sprites/" + resourcePath(n) + ".png";
}

void ProfileManager::start() {
    LoadProfile();
    // i is captured by value, so each button keeps its own number after the loop ends.
    for (int i = 0; i < profileButtons.size(); ++i)
        profileButtons[i].addListener([this, i] { SetProfile(i); });
}

void ProfileManager::LoadProfile() {
    int n = engine().prefs().getInt(keys::SelectedProfileIndex, 0);
    std::string sprite = spritePath(n);
    std::error_code ec;
    Image& display = *profileImageDisplay;
    // With the error code argument a failed file check gives false instead of throwing, and so
    // ends in the fallback below.
    if (std::filesystem::is_regular_file(engine().options().contentDir / sprite, ec)) {
        display.setSprite(sprite);
        return;
    }
    Log::warn("Profile image not found at path: " + resourcePath(n));
    // A picture already on display stays; the default only fills an empty one.
    if (display.sprite.empty()) display.setSprite(defaultPicture);
}

void ProfileManager::SetProfile(int profileIndex) {
    engine().prefs().setInt(keys::SelectedProfileIndex, profileIndex);
    LoadProfile();
}

}  // namespace wf
