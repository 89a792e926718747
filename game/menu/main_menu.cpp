// The main menu.
#include "game/menu/main_menu.h"

#include "game/ads/ad_access.h"
#include "game/level/game_play.h"
#include "game/level/saved_keys.h"
#include "game/menu/controls_change.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"

namespace wf {

// Runs the menu scene: sets up the device and sound, fills in the saved balance, volumes and open
// levels, and answers the buttons. start() reads the preference store once, then update() watches
// the balance and redraws its texts when it changes. The level and weather handlers only write
// static fields, which outlive the scene; NextLevel() then shows the loading panel and a timed
// sequence loads "GamePlay". Volume changes go to both the store and the live mix, while control
// type, links and quitting are handed on to other modules.
int qualityLevelForMemory(int memoryMB) {
    if (memoryMB <= 2048) return 2;
    if (memoryMB <= 4096) return 4;
    return 3;
}

void MainMenu::describe(Describe<MainMenu>& d) {
    // levelNo, gameScore and the weather flags can't be listed with these: they are static, so
    // they belong to the process and not to one menu object.
    d.field("loading", &MainMenu::loading)
        .field("mainmenuPanel", &MainMenu::mainmenuPanel)
        .field("modesPanel", &MainMenu::modesPanel)
        .field("LevelSelectionPanel", &MainMenu::LevelSelectionPanel)
        .field("profilePnl", &MainMenu::profilePnl)
        .field("exitPanel", &MainMenu::exitPanel)
        .field("weatherPnl", &MainMenu::weatherPnl)
        .field("canvas", &MainMenu::canvas)
        .field("levels", &MainMenu::levels)
        .field("profilePics", &MainMenu::profilePics)
        .field("music", &MainMenu::music)
        .field("sound", &MainMenu::sound)
        .field("MusicOn", &MainMenu::MusicOn)
        .field("SoundOn", &MainMenu::SoundOn)
        .field("SoundOff", &MainMenu::SoundOff)
        .field("MusicOff", &MainMenu::MusicOff)
        .field("nameInputField", &MainMenu::nameInputField)
        .field("companyInputField", &MainMenu::companyInputField)
        .field("saveBtn", &MainMenu::saveBtn)
        .field("busmode", &MainMenu::busmode)
        .field("savedName", &MainMenu::savedName)
        .field("savedCompanyName", &MainMenu::savedCompanyName)
        .field("Music", &MainMenu::Music)
        .field("Sound", &MainMenu::Sound)
        .field("scoreTexts", &MainMenu::scoreTexts)
        .field("loadingpercent", &MainMenu::loadingpercent)
        .field("rateUsUrl", &MainMenu::rateUsUrl)
        .field("moreGamesUrl", &MainMenu::moreGamesUrl)
        .field("farmingGameUrl", &MainMenu::farmingGameUrl)
        .field("privacyPolicyUrl", &MainMenu::privacyPolicyUrl);
    // The level buttons bind these: a button handler takes no argument.
    d.handler("selectLevel0", &MainMenu::selectLevelN<0>)
        .handler("selectLevel1", &MainMenu::selectLevelN<1>)
        .handler("selectLevel2", &MainMenu::selectLevelN<2>)
        .handler("selectLevel3", &MainMenu::selectLevelN<3>)
        .handler("selectLevel4", &MainMenu::selectLevelN<4>);
    d.handler("NextLevel", &MainMenu::NextLevel)
        .handler("MusicControl", &MainMenu::MusicControl)
        .handler("SoundControl", &MainMenu::SoundControl)
        .handler("Touch", &MainMenu::Touch)
        .handler("Steering", &MainMenu::Steering)
        .handler("snowBtn", &MainMenu::snowBtn)
        .handler("rainBtn", &MainMenu::rainBtn)
        .handler("sunBtn", &MainMenu::sunBtn)
        .handler("mainback", &MainMenu::mainback)
        .handler("NoQuit", &MainMenu::NoQuit)
        .handler("Exit", &MainMenu::Exit)
        .handler("busMode", &MainMenu::busMode)
        .handler("levelBack", &MainMenu::levelBack)
        .handler("MainNext", &MainMenu::MainNext)
        .handler("modeback", &MainMenu::modeback)
        .handler("rateUS", &MainMenu::rateUS)
        .handler("moreGames", &MainMenu::moreGames)
        .handler("farmingGame", &MainMenu::farmingGame)
        .handler("privacyPolicy", &MainMenu::privacyPolicy)
        .handler("adShow", &MainMenu::adShow)
        .handler("adHide", &MainMenu::adHide)
        .handler("SaveInputFields", &MainMenu::SaveInputFields)
        .handler("UpdateAllScoreUI", &MainMenu::UpdateAllScoreUI);
}

// The device and the master volume are set outside the try block, so they are done even when the
// scene lacks some content. Inside it the order matters: whatever follows a throwing step doesn't
// happen.
void MainMenu::start() {
    Device& device = engine().device();
    // A level the player chose in the settings outranks the guess from the memory size.
    if (!engine().prefs().has(keys::Quality))
        device.setQualityLevel(qualityLevelForMemory(device.systemMemoryMB()));
    ads::ifManager([](AdManagerSurface& a) {
        a.ShowAdMobBannerTopLeft();
        a.ShowAdMobBannerTopRight();
    });
    device.setNeverSleep(true);
    // Leaving a level from its pause panel keeps the pause's silence; the menu is heard again.
    Audio::of(engine()).setMasterVolume(1);
    // A menu missing some content still shows what it has; the rest of the start is skipped.
    try {
        PrefStore& prefs = engine().prefs();
        int sco = prefs.getInt(keys::sco, 0);
        Log::info(std::to_string(sco));
        // Needs entry 0 of the table. The plain number stands only briefly, as UpdateAllScoreUI()
        // below rewrites it with the currency sign: a balance of 300 goes from "300" to "300$".
        scoreTexts[0].text = std::to_string(sco);
        // The player's saved volumes, not 1: the sliders show the mix as it is.
        Audio& audio = Audio::of(engine());
        // Must come before the two sliders are set, since they read their positions back from the
        // channels this fills.
        audio.loadVolumes(prefs);
        music->value = audio.channelVolume(AudioChannel::Music);
        sound->value = audio.channelVolume(AudioChannel::Effects);
        // Set before UpdateAllScoreUI(), which prints gameScore and not the stored value. update()
        // also compares against it to spot a change.
        gameScore = sco;
        UpdateAllScoreUI();
        // The clock belongs to the engine and not to the scene, so a scale left by a level would
        // otherwise carry over into the menu.
        engine().clock().setTimeScale(1);
        if (gamePlay::ret) mainmenuPanel->setActive(true);
        for (int i = 0; i < levels.size(); ++i) {
            // Only a stored 1 opens an entry. A missing key reads as 0 and leaves the button and
            // its lock as the scene set them; nothing here locks an entry again.
            if (prefs.getInt(keys::levels(i), 0) != 1) continue;
            SceneObject& entry = levels[i];
            Button* button = entry.get<Button>();
            // Leaves the whole try block, not just this entry: later entries keep their scene
            // state and the save button gets no listener.
            if (!button) throw MissingContent(kTypeName, "levels", i, "the entry has no Button");
            button->interactable = true;
            SceneObject* lock = entry.child(0);
            if (!lock) throw MissingContent(kTypeName, "levels", i, "the entry has no lock image");
            lock->setActive(false);
        }
        // Placed last, so the button saves only once everything above has succeeded.
        saveBtn->addListener([this] { SaveInputFields(); });
    } catch (...) {
    }
}

// gameScore holds the balance last drawn, so the texts are rebuilt only when the store differs. A
// claim of 300 on a balance of 500 makes sco 800, which no longer equals 500, and the texts become
// "800$".
void MainMenu::update() {
    int sco = engine().prefs().getInt(keys::sco, 0);
    if (sco == gameScore) return;
    gameScore = sco;
    UpdateAllScoreUI();
}

void MainMenu::selectLevel(int level) {
    // Only remembers the choice; no scene is loaded until NextLevel(). selectLevelN<3>, for
    // example, ends here with 3.
    levelNo = level;
}

void MainMenu::NextLevel() {
    // Shown before the sequence starts, so the panel covers the menu during the whole wait.
    loading->setActive(true);
    startSequence("load_Loading", load_Loading());
}

Sequence MainMenu::load_Loading() {
    // Suspends the sequence rather than the thread, so the menu keeps updating and drawing for
    // these 5 seconds.
    co_await wait(5);
    engine().scenes().loadSceneAsync("GamePlay");
}

// The sliders set the parts of the whole mix (the level's music and sounds too); the menu's own
// two sources play in those parts at their scene volumes.
void MainMenu::MusicControl() {
    // The stored value brings the slider back to this position at a later start, through
    // loadVolumes(); the channel call makes the change heard now.
    float v = music->value;
    engine().prefs().setFloat(keys::Music, v);
    Audio::of(engine()).setChannelVolume(AudioChannel::Music, v);
}

void MainMenu::SoundControl() {
    // Same two steps as MusicControl(), but what the store calls Sound is the Effects channel in
    // the mix.
    float v = sound->value;
    engine().prefs().setFloat(keys::Sound, v);
    Audio::of(engine()).setChannelVolume(AudioChannel::Effects, v);
}

void MainMenu::Touch() {
    controlsChange::chooseTouch(engine());
}
void MainMenu::Steering() {
    controlsChange::chooseSteering(engine());
}

// The three weather buttons keep one rule: the chosen flag is set and the other two cleared, so at
// most one is true. All three are false until the first choice, and a choice stays for the life of
// the process. A new weather type has to be cleared in every one of them.
void MainMenu::snowBtn() {
    snowy = true;
    rainy = false;
    sunny = false;
}
void MainMenu::rainBtn() {
    rainy = true;
    snowy = false;
    sunny = false;
}
void MainMenu::sunBtn() {
    sunny = true;
    rainy = false;
    snowy = false;
}

// Swaps the two panels together, and NoQuit() undoes exactly this, so the exit question and the
// main menu don't show at once.
void MainMenu::mainback() {
    mainmenuPanel->setActive(false);
    exitPanel->setActive(true);
}

void MainMenu::NoQuit() {
    mainmenuPanel->setActive(true);
    exitPanel->setActive(false);
}

void MainMenu::Exit() {
    engine().device().requestQuit();
}

// The Animator's parameter means "stopped", hence the negation: on = true sets it to false and the
// pulse runs. A busmode object without an Animator is left as it is.
void MainMenu::setAnimation(bool on) {
    // Stopped through a parameter rather than by switching the Animator off, so the button goes
    // back to its resting look instead of freezing mid-pulse.
    if (Animator* anim = busmode->object().get<Animator>()) anim->setBool(kAttentionStopped, !on);
}
// Opening this mode ends the call for attention; levelBack() and MainNext() start it again.
void MainMenu::busMode() {
    setAnimation(false);
}
void MainMenu::levelBack() {
    setAnimation(true);
}
void MainMenu::MainNext() {
    setAnimation(true);
}

void MainMenu::rateUS() {
    // The four link handlers take their address from a described field, so it is set by the scene
    // and not in code.
    engine().device().openLink(rateUsUrl);
}
void MainMenu::moreGames() {
    engine().device().openLink(moreGamesUrl);
}
void MainMenu::farmingGame() {
    engine().device().openLink(farmingGameUrl);
}
void MainMenu::privacyPolicy() {
    engine().device().openLink(privacyPolicyUrl);
}

// Differs from adHide() only in the bottom-left rectangle; both ask for the two top banners.
void MainMenu::adShow() {
    ads::ifManager([](AdManagerSurface& a) {
        a.ShowAdMobBannerTopLeft();
        a.ShowAdMobBannerTopRight();
        a.ShowAdMobRectangleBannerBottomLeft();
    });
}

void MainMenu::adHide() {
    ads::ifManager([](AdManagerSurface& a) {
        a.ShowAdMobBannerTopLeft();
        a.ShowAdMobBannerTopRight();
        a.HideAdmobBottomLeftBanner();
    });
}

void MainMenu::SaveInputFields() {
    // Copies the texts into members only; nothing is written to the preference store here.
    savedName = nameInputField->text;
    savedCompanyName = companyInputField->text;
    Log::info("Name: " + savedName);
    Log::info("Company Name: " + savedCompanyName);
}

// Prints gameScore as it stands, so a caller must refresh that first. Missing entries are skipped,
// unlike in start(), which needs entry 0.
void MainMenu::UpdateAllScoreUI() {
    std::string text = std::to_string(gameScore) + "$";
    for (int i = 0; i < scoreTexts.size(); ++i)
        if (Text* t = scoreTexts.tryGet(i)) t->text = text;
}

}  // namespace wf
