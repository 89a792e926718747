// MainMenu: the menu scene's controller: device settings, the balance texts, the level buttons,
// volume, control type, weather, the exit panel, web links, banners and the play control. Its
// static fields are process state: they carry the player's choices into the gameplay scene and
// live as long as the process, never saved.
#pragma once

#include <string>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

// The graphics quality level for the device's memory: up to 2048 MB level 2, up to 4096 MB
// level 4, above that level 3.
int qualityLevelForMemory(int memoryMB);

class MainMenu : public Behaviour {
  public:
    static constexpr const char* kTypeName = "MainMenu";

    Ref<SceneObject> loading;  // the loading panel, shown before the gameplay scene loads
    Ref<SceneObject> mainmenuPanel;
    Ref<SceneObject> modesPanel, LevelSelectionPanel, profilePnl;  // switched by scene wiring
    Ref<SceneObject> exitPanel;
    Ref<SceneObject> weatherPnl, canvas;
    static inline int levelNo = 0;    // the chosen level, 0..4
    static inline int gameScore = 0;  // "sco" as read when the menu starts
    // Lockable level buttons: entry k is the button that completing level k opens; its first
    // child is the lock image.
    Table<SceneObject> levels;
    Table<SceneObject> profilePics;
    Ref<Slider> music, sound;  // 0..1
    Ref<SceneObject> MusicOn, SoundOn, SoundOff, MusicOff;
    Ref<InputField> nameInputField, companyInputField;
    Ref<Button> saveBtn;  // takes the two fields into memory
    Ref<Button> busmode;  // its object's Animator pulses for attention, except in the garage
    std::string savedName, savedCompanyName;
    Ref<AudioSource> Music, Sound;
    Table<Text> scoreTexts;  // every balance display; entry 0 must exist
    Ref<Text> loadingpercent;
    static inline bool snowy = false;
    static inline bool rainy = false;
    static inline bool sunny = false;

    // The web links (http or https; anything else is refused by the device).
    std::string rateUsUrl, moreGamesUrl, farmingGameUrl, privacyPolicyUrl;

    // The bool parameter of busmode's Animator that stops its attention pulse.
    static constexpr const char* kAttentionStopped = "Stopped";

    static void describe(Describe<MainMenu>& d);

    void selectLevel(int level);
    void NextLevel();  // loading panel, then "GamePlay" in the background after 5 s
    void MusicControl();
    void SoundControl();
    void Touch();
    void Steering();
    void snowBtn();
    void rainBtn();
    void sunBtn();
    void mainback();  // main menu -> exit panel
    void NoQuit();    // exit panel -> main menu
    void Exit();
    void busMode();
    void levelBack();
    void MainNext();
    void modeback() {}
    void rateUS();
    void moreGames();
    void farmingGame();
    void privacyPolicy();
    void adShow();
    void adHide();
    void SaveInputFields();
    void UpdateAllScoreUI();
    Sequence load_Loading();

    void start() override;
    // Every balance text follows "sco" as claims and purchases change it, not only at start.
    void update() override;

  private:
    template <int N>
    void selectLevelN() {
        selectLevel(N);
    }
    void setAnimation(bool on);
};

}  // namespace wf
