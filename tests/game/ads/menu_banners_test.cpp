// The menu's banner calls against a registered ad manager: at menu start, adShow and adHide,
// each in its order, and nothing once the manager is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/ad_access.h"
#include "game/level/saved_keys.h"
#include "game/menu/main_menu.h"
#include "platform/ui/ui.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

using Calls = std::vector<std::string>;

// Records the banner calls the menu makes, in order, in place of a real ad manager. The recorder
// registers itself when it awakes; from then on the menu's calls reach it and each adds a short
// word to a list owned by the test. The tests clear that list before an action and compare the
// whole of it afterwards, so an extra, absent or reordered call fails. The recorder must be
// registered before the menu starts, since the start itself makes calls.
struct RecordingAds : Behaviour, AdManagerSurface {
    static constexpr const char* kTypeName = "MenuTestAds";
    Calls* log = nullptr;  // kept by the test, so it outlives the manager's object
    void ShowAdMobBannerTopLeft() override { log->push_back("topLeft"); }
    void ShowAdMobBannerTopRight() override { log->push_back("topRight"); }
    void ShowAdMobRectangleBannerBottomLeft() override { log->push_back("rectBottomLeft"); }
    void HideAdmobBottomLeftBanner() override { log->push_back("hideBottomLeft"); }
    void ShowRewardedVideoAd() override { log->push_back("rewarded"); }
    void ShowAdmobInterstitialAd() override { log->push_back("interstitial"); }
    void HideAllAdmobBanners() override { log->push_back("hideAll"); }
    void awake() override { ads::registerManager(*this, *this); }
    static void describe(Describe<RecordingAds>&) {}
};

const LocalTime kBase = testing::at("2026-03-10T12:00:00");

// The menu with only what its start needs.
const char* kMenu = R"([{"name": "M", "components": [{"type": "MainMenu", "music": "/M/Music",
      "sound": "/M/Sound", "saveBtn": "/M/Save", "scoreTexts": ["/M/S0"]}],
    "children": [{"name": "Music", "components": [{"type": "Slider"}]},
      {"name": "Sound", "components": [{"type": "Slider"}]},
      {"name": "Save", "components": [{"type": "Button"}]},
      {"name": "S0", "components": [{"type": "Text"}]}]}])";

class MenuBanners : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drops any registration an earlier test left behind before this test's recorder
        // registers.
        ads::resetForTests();
        w.start(kMenu, kBase, [this](Engine& e) {
            SceneObject& obj = e.createObject("Ads");
            e.keepAlive(obj);
            // The log pointer is null until set here, and every recorded call writes through it,
            // so it is set before the menu can make one.
            obj.add<RecordingAds>().log = &calls;
            adsObj_ = &obj;
        });
    }
    void TearDown() override { ads::resetForTests(); }

    // Declared before the world, so it is destroyed after it, and the recorder's pointer stays
    // valid while the engine is torn down.
    Calls calls;
    testing::MenuWorld w;
    SceneObject* adsObj_ = nullptr;
};

TEST_F(MenuBanners, StartShowsTheTwoTopBanners) {
    EXPECT_EQ(calls, (Calls{"topLeft", "topRight"}));
}

// adHide also asks for the two top banners before it hides the rectangle. It stands twice in a row
// to show that a repeated hide makes the same calls again, and modeback to show that it makes
// none.
TEST_F(MenuBanners, ShowAndHideCallTheirBannersInOrder) {
    struct Case {
        void (MainMenu::*handler)();
        Calls added;
    };
    const Case cases[] = {
        {&MainMenu::adShow, {"topLeft", "topRight", "rectBottomLeft"}},
        {&MainMenu::adHide, {"topLeft", "topRight", "hideBottomLeft"}},
        {&MainMenu::adHide, {"topLeft", "topRight", "hideBottomLeft"}},
        {&MainMenu::adShow, {"topLeft", "topRight", "rectBottomLeft"}},
        {&MainMenu::modeback, {}},
    };
    auto& m = w.get<MainMenu>();
    for (const Case& c : cases) {
        // Cleared for each case, so only the calls of this one handler are compared.
        calls.clear();
        (m.*c.handler)();
        EXPECT_EQ(calls, c.added);
    }
}

TEST_F(MenuBanners, OnceTheManagerIsGoneNothingIsCalled) {
    calls.clear();
    w.engine->destroy(*adsObj_);
    // The flush completes the destruction without running a frame, so the manager is already
    // unregistered at the next check.
    w.engine->flush();
    ASSERT_FALSE(ads::exists());
    auto& m = w.get<MainMenu>();
    m.adShow();  // skipped, no crash
    m.adHide();
    m.start();  // a menu start without a manager still runs the rest
    EXPECT_TRUE(calls.empty());
    // The score text shows that start() went on past the skipped banner calls.
    EXPECT_EQ(w.comp<Text>("/M/S0").text, "0$");
}

// The shipped menu: the exit button asks with the rectangle banner up, staying takes it down.
TEST(MenuBannersInTheMenuScene, TheExitQuestionShowsTheRectangleBanner) {
    ads::resetForTests();
    registerGameComponents();
    // Declared before the engine so that it outlives the recorder, which writes to it.
    Calls calls;
    Engine e(EngineOptions{WF_CONTENT_DIR});
    e.prefs().setString(keys::UserName, "Ada");
    e.prefs().setString(keys::CompanyName, "Ada Coaches");
    e.prefs().setInt(keys::SelectedIndex, 0);
    SceneObject& adsObj = e.createObject("Ads");
    // The recorder's object is kept alive because loading the menu scene comes afterwards and must
    // not remove it.
    e.keepAlive(adsObj);
    adsObj.add<RecordingAds>().log = &calls;
    ASSERT_TRUE(e.scenes().loadNow("MainMenu"));
    e.frame();
    EXPECT_EQ(calls, (Calls{"topLeft", "topRight"}));
    // Returns false when the object or its button is missing, so a wrong path fails the assertion
    // instead of dereferencing null.
    auto click = [&](const char* path) {
        SceneObject* o = e.find(path);
        Button* b = o ? o->get<Button>() : nullptr;
        return b && b->click();
    };
    calls.clear();
    ASSERT_TRUE(click("/Canvas/MainMenuPanel/Quit"));
    // The same calls as adShow makes; the No button below gives those of adHide.
    EXPECT_EQ(calls, (Calls{"topLeft", "topRight", "rectBottomLeft"}));
    EXPECT_TRUE(e.find("/Canvas/ExitPanel")->activeSelf());
    calls.clear();
    ASSERT_TRUE(click("/Canvas/ExitPanel/No"));
    EXPECT_EQ(calls, (Calls{"topLeft", "topRight", "hideBottomLeft"}));
    EXPECT_FALSE(e.find("/Canvas/ExitPanel")->activeSelf());
    EXPECT_TRUE(e.find("/Canvas/MainMenuPanel")->activeSelf());
    ads::resetForTests();
}

}  // namespace
}  // namespace wf
