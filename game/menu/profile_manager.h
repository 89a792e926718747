// ProfileManager: the avatar picker. Shows the picture "ProfileImages/profile_{n}" for the saved
// number and remembers a new choice under "SelectedProfileIndex".
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

class ProfileManager : public Behaviour {
  public:
    static constexpr const char* kTypeName = "ProfileManager";

    Ref<Image> profileImageDisplay;
    Table<Button> profileButtons;  // button i chooses picture i
    // Shown when the display has no picture yet and the wanted one is missing.
    std::string defaultPicture = "sprites/ProfileImages/profile_0.png";

    static void describe(Describe<ProfileManager>& d);

    void LoadProfile();  // shows the saved picture
    void SetProfile(int profileIndex);

    // "ProfileImages/profile_{n}" and the content file that holds it.
    static std::string resourcePath(int n);
    static std::string spritePath(int n);  // "sprites/ProfileImages/profile_{n}.png"

    void start() override;
};

}  // namespace wf
