// The six banner slots: creation on the first show, the unit-id rotation, hide and show again.
#include <gtest/gtest.h>

#include "tests/game/ads/ads_fixture.h"

namespace wf {
namespace {

using testing::AdsWorld;

// Drives the ad manager's banner slots against the simulated SDK and checks ids, flags, visibility
// and request counts. Each test builds its own AdsWorld, marks consent as given, creates the
// manager and calls its show and hide methods directly. A show creates a view at once, but the
// view loads only as frames run, so settle() separates the not-yet-loaded checks from the loaded
// ones. Creations in different slots share one id list and one counter, bannerInc.
std::string testId() {
    return AdsSdk::testUnitId(AdFormat::Banner);
}

// Creates four banners (two slots, each twice, the first not yet loaded when replaced) and
// returns their unit ids.
std::vector<std::string> fourCreations(AdsWorld& w) {
    std::vector<std::string> ids;
    AdmobAdManager& m = *w.manager;
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0)
            m.ShowAdMobBannerTopLeft();
        else
            m.ShowAdMobBannerTopRight();
        // The id is read straight after the show, because two rounds later the same slot holds a
        // new view.
        ids.push_back((i % 2 == 0 ? m.bannerViewTopLeft : m.bannerViewTopRight)->unitId());
    }
    return ids;
}

// No frames run between the creations, so every show makes a new banner and takes the next id.
// With {"A", "", "B"} the counter goes 0, 1, 2, 0 and ends at 1: the empty entry yields the test
// id but still uses up its turn. With an empty list or test ads the counter stays at 0.
TEST(AdBanners, UnitIdsRotateThroughTheConfiguredList) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        bool testAds;
        std::vector<std::string> expected;
        int incAfter;
    };
    const Case cases[] = {
        {"A, empty, B", {"A", "", "B"}, false, {"A", testId(), "B", "A"}, 1},
        {"empty list", {}, false, {testId(), testId(), testId(), testId()}, 0},
        {"test ads", {"A", "B"}, true, {testId(), testId(), testId(), testId()}, 0},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so bannerInc starts again at 0.
        AdsWorld w;
        w.consentGiven();
        w.create([&](AdmobAdManager& m) {
            m.admobBannerIds = c.ids;
            m.ShowTestAds = c.testAds;
        });
        EXPECT_EQ(fourCreations(w), c.expected) << c.name;
        EXPECT_EQ(w.manager->bannerInc, c.incAfter) << c.name;
    }
}

TEST(AdBanners, AnEmptyFirstIdBecomesTheTestIdOnceTheSdkStarts) {
    AdsWorld w;
    w.consentGiven();
    w.create([](AdmobAdManager& m) { m.admobBannerIds = {"", "B"}; });
    w.settle();
    EXPECT_EQ(w.manager->admobBannerIds, (std::vector<std::string>{testId(), "B"}));
}

TEST(AdBanners, ShowHideShowAfterLoadingIsOneBannerAndOneLoad) {
    AdsWorld w;
    w.consentGiven();
    w.create();
    AdmobAdManager& m = *w.manager;
    m.ShowAdMobBannerTopLeft();
    EXPECT_FALSE(m.bannerViewTopLeftLoaded);
    w.settle();
    // Keeping the pointer lets the later comparison prove that the second show reused this view.
    auto view = m.bannerViewTopLeft;
    EXPECT_TRUE(m.bannerViewTopLeftLoaded && m.bannerViewTopLeftShowing);
    EXPECT_TRUE(view->visible());  // visible by itself once loaded
    m.HideAdmobTopLeftBanner();
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(m.bannerViewTopLeftShowing);
    // Hiding clears only the showing flag. The loaded flag stays set, and the next show then
    // brings the view back without a second request.
    EXPECT_TRUE(m.bannerViewTopLeftLoaded);
    m.ShowAdMobBannerTopLeft();
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(m.bannerViewTopLeft, view);
    EXPECT_EQ(w.requests(AdFormat::Banner), 1);
}

TEST(AdBanners, ASecondShowBeforeLoadingReplacesTheBanner) {
    AdsWorld w;
    w.consentGiven();
    w.create([](AdmobAdManager& m) { m.admobBannerIds = {"A", "B"}; });
    AdmobAdManager& m = *w.manager;
    m.ShowAdMobBannerTopLeft();
    // This copy keeps the replaced view alive, so destroyed() can still be asked after the slot
    // has moved on.
    auto first = m.bannerViewTopLeft;
    m.ShowAdMobBannerTopLeft();
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(m.bannerViewTopLeft->unitId(), "B");
    w.settle();
    EXPECT_TRUE(m.bannerViewTopLeftLoaded);
    // One visible banner, not two: the destroyed view does not appear once the loading time has
    // passed.
    EXPECT_EQ(w.sdk().visibleBanners().size(), 1u);
}

TEST(AdBanners, AFailedBannerIsMarkedNotLoadedAndReplacedOnTheNextShow) {
    AdsWorld w;
    w.consentGiven();
    w.sdk().config().fill = AdsFill::Never;
    w.create([](AdmobAdManager& m) { m.admobBannerIds = {"A", "B"}; });
    AdmobAdManager& m = *w.manager;
    m.ShowAdMobRectangleBannerBottomLeft();
    w.settle();
    EXPECT_FALSE(m.bannerViewRectangleBottomLeftLoaded || m.bannerViewRectangleBottomLeftShowing);
    auto failed = m.bannerViewRectangleBottomLeft;
    // Fill is restored before the second show, so the replacement can load. It uses "B" because
    // the failed creation already took "A".
    w.sdk().config().fill = AdsFill::Always;
    m.ShowAdMobRectangleBannerBottomLeft();
    EXPECT_TRUE(failed->destroyed());
    EXPECT_EQ(m.bannerViewRectangleBottomLeft->unitId(), "B");
    w.settle();
    EXPECT_TRUE(m.bannerViewRectangleBottomLeft->visible());
}

// The expected places follow from a 1280 by 720 screen: the right slot starts at 1280 - 320 = 960,
// the rectangle at 720 - 250 = 470, and the 500 wide banner is centred at (1280 - 500) / 2 = 390.
TEST(AdBanners, SlotsHaveTheirSizesAndPlaces) {
    AdsWorld w;
    w.consentGiven();
    w.create();
    AdmobAdManager& m = *w.manager;
    m.ShowAdMobBannerTopLeft();
    m.ShowAdMobBannerTopRight();
    m.ShowAdMobRectangleBannerBottomLeft();
    m.ShowAdmobAdpativeBannerTop();
    m.ShowAdmobAdpativeBannerTopCustomWidth();
    m.ShowAdmobSmartBannerTop();
    w.settle();
    struct Case {
        std::shared_ptr<BannerView> view;
        AdRect rect;
    };
    const Case cases[] = {
        {m.bannerViewTopLeft, {0, 0, 320, 50}},
        {m.bannerViewTopRight, {960, 0, 320, 50}},
        {m.bannerViewRectangleBottomLeft, {0, 470, 300, 250}},
        {m.bannerViewFullAdaptiveTop, {0, 0, 1280, 90}},
        {m.bannerViewCustomWidthAdaptiveTop, {390, 0, 500, 75}},
        {m.bannerViewSmartTop, {0, 0, 1280, 50}},
    };
    for (const Case& c : cases) {
        AdRect r = c.view->rect();
        EXPECT_EQ(r.x, c.rect.x);
        EXPECT_EQ(r.y, c.rect.y);
        EXPECT_EQ(r.w, c.rect.w);
        EXPECT_EQ(r.h, c.rect.h);
    }
    // All six count as visible although several overlap at the top edge.
    EXPECT_EQ(w.sdk().visibleBanners().size(), 6u);
    // This single call takes down three of the six; the other three stay until everything is
    // hidden.
    m.HideAdmobTopBanner();
    EXPECT_EQ(w.sdk().visibleBanners().size(), 3u);
    m.HideAllAdmobBanners();
    EXPECT_EQ(w.sdk().visibleBanners().size(), 0u);
    EXPECT_TRUE(m.bannerViewTopLeftLoaded);
}

TEST(AdBanners, BannersOutliveSceneChanges) {
    AdsWorld w;
    w.consentGiven();
    w.create();
    w.manager->ShowAdMobBannerTopLeft();
    w.settle();
    w.engine->createObject("SceneThing");
    // Clearing the scene must remove neither the manager's registration nor the banner on screen.
    w.engine->clearScene();
    w.frames(1);
    EXPECT_TRUE(ads::exists());
    EXPECT_EQ(w.sdk().visibleBanners().size(), 1u);
}

}  // namespace
}  // namespace wf
