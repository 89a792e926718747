// The first-run profile entry.
#include "game/menu/user_profile_manager.h"

#include "game/level/saved_keys.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/pref_store.h"

namespace wf {

// Asks for a player name, a company name and a picture on first run, and goes straight to the main
// menu once they are saved. Typing runs CheckInputs(), which unlocks the picture buttons when both
// names are filled; choosing a picture reveals the save button, and SaveData() stores all three
// values together. The listeners work on shared members: SaveData() writes what CheckInputs() and
// OnButtonClicked() last put there, not the fields themselves.
void UserProfileManager::describe(Describe<UserProfileManager>& d) {
    d.field("nameInputField", &UserProfileManager::nameInputField)
        .field("companyInputField", &UserProfileManager::companyInputField)
        .field("saveButton", &UserProfileManager::saveButton)
        .field("skipButton", &UserProfileManager::skipButton)
        .field("actionButtons", &UserProfileManager::actionButtons)
        .field("imageArray1", &UserProfileManager::imageArray1)
        .field("imageArray2", &UserProfileManager::imageArray2)
        .field("profilePanel", &UserProfileManager::profilePanel)
        .field("mainMenuPanel", &UserProfileManager::mainMenuPanel)
        .field("userNameDisplay", &UserProfileManager::userNameDisplay)
        .field("userName", &UserProfileManager::userName)
        .field("companyName", &UserProfileManager::companyName)
        .field("selectedButtonIndex", &UserProfileManager::selectedButtonIndex)
        .field("handTool", &UserProfileManager::handTool);
    d.handler("LoadMainMenu", &UserProfileManager::LoadMainMenu)
        .handler("CheckInputs", &UserProfileManager::CheckInputs)
        .handler("SaveData", &UserProfileManager::SaveData)
        .handler("SkipData", &UserProfileManager::SkipData)
        .handler("laterBtn", &UserProfileManager::laterBtn);
}

// All three keys must be present; with any one absent the player is asked for the whole profile
// again.
bool UserProfileManager::profileSaved(const PrefStore& prefs) {
    return prefs.has(keys::UserName) && prefs.has(keys::CompanyName) &&
           prefs.has(keys::SelectedIndex);
}

void UserProfileManager::start() {
    handTool[0].setActive(true);
    // Hidden until OnButtonClicked() shows it, so a save can't come before a picture has been
    // chosen.
    saveButton->object().setActive(false);
    skipButton->interactable = true;
    SetActionButtonsInteractable(false);
    // The text passed in is ignored because CheckInputs() needs both fields, whichever one
    // changed.
    nameInputField->addListener([this](const std::string&) { CheckInputs(); });
    companyInputField->addListener([this](const std::string&) { CheckInputs(); });
    for (int i = 0; i < actionButtons.size(); ++i)
        actionButtons[i].addListener([this, i] { OnButtonClicked(i); });
    saveButton->addListener([this] { SaveData(); });
    skipButton->addListener([this] { SkipData(); });
    // Comes last and picks the panel to show, after the buttons have their starting state and
    // listeners.
    LoadMainMenu();
}

void UserProfileManager::LoadMainMenu() {
    PrefStore& prefs = engine().prefs();
    if (profileSaved(prefs)) {
        if (Text* t = userNameDisplay.get()) t->text = prefs.getString(keys::UserName);
        // Restores the chosen picture only; selectedButtonIndex is not changed by loading.
        ActivateImages(prefs.getInt(keys::SelectedIndex, 0));
        profilePanel->setActive(false);
        mainMenuPanel->setActive(true);
    } else {
        Log::info("No saved data found, showing profile panel");
        profilePanel->setActive(true);
        mainMenuPanel->setActive(false);
    }
}

void UserProfileManager::CheckInputs() {
    userName = nameInputField->text;
    companyName = companyInputField->text;
    // Both names are needed: a filled name with an empty company keeps the picture buttons
    // disabled, and clearing either field disables them again.
    SetActionButtonsInteractable(!userName.empty() && !companyName.empty());
}

void UserProfileManager::OnButtonClicked(int index) {
    selectedButtonIndex = index;
    ActivateImages(index);
    // Takes the names over once more, so the members are current when the save button appears.
    CheckInputs();
    saveButton->object().setActive(true);
}

// Both sets show the same entry: index 2 turns on the third picture of each and turns off the
// rest. An earlier choice is cleared in the same pass.
void UserProfileManager::ActivateImages(int index) {
    // Walks the sets rather than indexing them, so a saved index the scene has no picture for
    // shows none instead of failing.
    for (Table<SceneObject>* set : {&imageArray1, &imageArray2})
        for (int i = 0; i < set->size(); ++i)
            if (SceneObject* o = set->tryGet(i)) o->setActive(i == index);
}

void UserProfileManager::SetActionButtonsInteractable(bool interactable) {
    for (int i = 0; i < actionButtons.size(); ++i) actionButtons[i].interactable = interactable;
}

void UserProfileManager::SaveData() {
    PrefStore& prefs = engine().prefs();
    // The profile counts only with all three keys: they reach the file together.
    auto profile = prefs.batch();
    prefs.setString(keys::UserName, userName);
    prefs.setString(keys::CompanyName, companyName);
    prefs.setInt(keys::SelectedIndex, selectedButtonIndex);
    prefs.save();
    profile.commit();
    Log::info("Data Saved");
    showMainMenu();
    // The display is otherwise filled only by LoadMainMenu(), which does not run again after a
    // save, so the new name is put there directly.
    if (Text* t = userNameDisplay.get()) t->text = userName;
}

// Stores no key, so without an earlier saved profile the next start shows the profile panel again.
void UserProfileManager::SkipData() {
    Log::info("Skipped saving data");
    showMainMenu();
}

// Same result as SkipData(), without the log line.
void UserProfileManager::laterBtn() {
    showMainMenu();
}

void UserProfileManager::showMainMenu() {
    profilePanel->setActive(false);
    mainMenuPanel->setActive(true);
}

}  // namespace wf
