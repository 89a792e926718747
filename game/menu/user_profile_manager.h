// UserProfileManager: the first-run profile entry (name, company name, avatar). Until a profile
// is saved the menu opens on it; afterwards it goes straight to the main menu.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

class UserProfileManager : public Behaviour {
  public:
    static constexpr const char* kTypeName = "UserProfileManager";

    Ref<InputField> nameInputField, companyInputField;
    Ref<Button> saveButton, skipButton;
    Table<Button> actionButtons;                  // avatar buttons: button i chooses avatar i
    Table<SceneObject> imageArray1, imageArray2;  // avatar pictures; only the chosen one shows
    Ref<SceneObject> profilePanel;
    Ref<SceneObject> mainMenuPanel;
    Ref<Text> userNameDisplay;  // the saved name in the menu
    std::string userName, companyName;
    int selectedButtonIndex = -1;  // -1 until an avatar is chosen
    Table<SceneObject> handTool;   // pointing hints; entry 0 shows at start

    static void describe(Describe<UserProfileManager>& d);

    void LoadMainMenu();  // main menu when a profile is saved, else the entry panel
    void CheckInputs();   // avatar buttons usable only with both fields filled
    void OnButtonClicked(int index);
    void ActivateImages(int index);
    void SetActionButtonsInteractable(bool interactable);
    void SaveData();
    void SkipData();
    void laterBtn();

    // All three of "UserName", "CompanyName" and "SelectedIndex" saved.
    static bool profileSaved(const class PrefStore& prefs);

    void start() override;

  private:
    void showMainMenu();
};

}  // namespace wf
