// The profile entry and the avatar picker.
#include "game/menu/user_profile_manager.h"

#include "game/level/saved_keys.h"
#include "game/menu/profile_manager.h"
#include "platform/core/log.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

// Starts the profile entry and the avatar picker from small JSON scenes in a MenuWorld, then reads
// the active objects, the prefs and the log. Keys are written before start(), because that is when
// the saved state is read and a panel or picture is chosen. Entry runs in a fixed order: both
// fields filled, an avatar clicked, Save clicked. Prefs outlive a second start() on the same
// world, which is how the next launch is checked.
const LocalTime kBase = testing::at("2026-03-10T12:00:00");

// Save starts active, Skip not interactable and Hand inactive, each the opposite of what the entry
// panel needs, so the checks after start() can pass only if the component switched them.
std::string profileScene() {
    return R"([{"name": "U", "components": [{"type": "UserProfileManager",
        "nameInputField": "/U/Name", "companyInputField": "/U/Company", "saveButton": "/U/Save",
        "skipButton": "/U/Skip", "actionButtons": )" +
           testing::refs("/U/A", 3) + R"(,
        "imageArray1": )" +
           testing::refs("/U/I", 3) + R"(, "imageArray2": )" + testing::refs("/U/J", 3) + R"(,
        "profilePanel": "/U/Profile", "mainMenuPanel": "/U/Main", "userNameDisplay": "/U/Shown",
        "handTool": ["/U/Hand"]}],
      "children": [{"name": "Name", "components": [{"type": "InputField"}]},
        {"name": "Company", "components": [{"type": "InputField"}]},
        {"name": "Save", "components": [{"type": "Button"}]},
        {"name": "Skip", "components": [{"type": "Button", "interactable": false}]},
        )" +
           testing::numbered("A", 3, R"([{"type": "Button"}])") + ", " +
           testing::numbered("I", 3, "[]") + ", " + testing::numbered("J", 3, "[]") + R"(,
        {"name": "Profile"}, {"name": "Main"}, {"name": "Hand", "active": false},
        {"name": "Shown", "components": [{"type": "Text"}]}]}])";
}

TEST(UserProfileManager, AProfileCountsOnlyWithAllThreeKeys) {
    struct Case {
        bool name, company, index;
    };
    // The three middle rows each lack one key, so a component that ignored any one of them would
    // open the main menu in that row.
    const Case cases[] = {{false, false, false},
                          {true, true, false},
                          {true, false, true},
                          {false, true, true},
                          {true, true, true}};
    for (auto& c : cases) {
        testing::MenuWorld w;
        if (c.name) w.prefs().setString(keys::UserName, "Ada");
        if (c.company) w.prefs().setString(keys::CompanyName, "Ada Coaches");
        if (c.index) w.prefs().setInt(keys::SelectedIndex, 1);
        // Captured before start(), since the "No saved data found" line is logged during it.
        LogCapture log;
        w.start(profileScene(), kBase);
        bool present = c.name && c.company && c.index;
        SCOPED_TRACE(present);
        EXPECT_EQ(w.obj("/U/Profile").activeSelf(), !present);
        EXPECT_EQ(w.obj("/U/Main").activeSelf(), present);
        EXPECT_EQ(log.contains("No saved data found, showing profile panel"), !present);
        if (present) {
            EXPECT_EQ(w.comp<Text>("/U/Shown").text, "Ada");
            // The saved index is 1, so entry 1 of the first image array is shown and entry 0 of
            // the second is not.
            EXPECT_TRUE(w.obj("/U/I1").activeSelf());
            EXPECT_FALSE(w.obj("/U/J0").activeSelf());
        }
    }
}

TEST(UserProfileManager, EntryNeedsBothFieldsThenAnAvatarThenSaves) {
    testing::MenuWorld w;
    w.start(profileScene(), kBase);
    // A2 is the avatar with index 2; the same number is expected below in both image arrays and in
    // SelectedIndex.
    auto& avatar = w.comp<Button>("/U/A2");
    EXPECT_TRUE(w.obj("/U/Hand").activeSelf());
    EXPECT_FALSE(w.obj("/U/Save").activeSelf());
    EXPECT_TRUE(w.comp<Button>("/U/Skip").interactable);
    struct Step {
        const char* name;
        const char* company;
        bool usable;
    };
    // Both fields are typed in every step, so the second row also wipes the "Ada" of the first.
    // The avatar opens only in the third row, with both texts present.
    const Step steps[] = {
        {"Ada", "", false}, {"", "Ada Coaches", false}, {"Ada", "Ada Coaches", true}};
    for (auto& s : steps) {
        w.comp<InputField>("/U/Name").type(s.name);
        w.comp<InputField>("/U/Company").type(s.company);
        EXPECT_EQ(avatar.interactable, s.usable) << s.name << "/" << s.company;
    }
    ASSERT_TRUE(avatar.click());
    EXPECT_TRUE(w.obj("/U/Save").activeSelf());
    EXPECT_TRUE(w.obj("/U/I2").activeSelf() && w.obj("/U/J2").activeSelf());
    EXPECT_FALSE(w.obj("/U/I0").activeSelf());
    // Clearing the name afterwards still saves, with an empty name.
    w.comp<InputField>("/U/Name").type("");
    EXPECT_TRUE(w.obj("/U/Save").activeSelf());
    LogCapture log;
    ASSERT_TRUE(w.comp<Button>("/U/Save").click());
    EXPECT_TRUE(log.contains("Data Saved"));
    // The fallback "x" tells a name saved as empty from a key that was never written, which would
    // return "x".
    EXPECT_EQ(w.prefs().getString(keys::UserName, "x"), "");
    EXPECT_EQ(w.prefs().getString(keys::CompanyName), "Ada Coaches");
    EXPECT_EQ(w.prefs().getInt(keys::SelectedIndex), 2);
    EXPECT_FALSE(w.obj("/U/Profile").activeSelf());
    EXPECT_TRUE(w.obj("/U/Main").activeSelf());
    // The next start goes straight to the main menu.
    w.start(profileScene(), kBase);
    // UserName was saved as an empty string, yet the main menu opens: a key counts by being there,
    // not by having text.
    EXPECT_TRUE(w.obj("/U/Main").activeSelf());
}

TEST(UserProfileManager, SkippingSavesNothing) {
    testing::MenuWorld w;
    // The second round starts on the prefs the first skip left, so it shows that skipping does not
    // count as having a profile.
    for (int i = 0; i < 2; ++i) {
        w.start(profileScene(), kBase);
        EXPECT_TRUE(w.obj("/U/Profile").activeSelf());
        LogCapture log;
        ASSERT_TRUE(w.comp<Button>("/U/Skip").click());
        EXPECT_TRUE(log.contains("Skipped saving data"));
        EXPECT_TRUE(w.obj("/U/Main").activeSelf());
        // The whole store must be empty, which is stricter than looking for the three profile
        // keys.
        EXPECT_TRUE(w.prefs().entries().empty());
    }
}

TEST(ProfileManager, ShowsTheSavedPictureOrWarnsAndKeepsOne) {
    testing::MenuWorld w;
    // Pictures exist for 0 and 1 only, while the scene has three buttons: B2 and the saved index 7
    // are the ones without a file.
    w.dir.write("sprites/ProfileImages/profile_0.png", "png");
    w.dir.write("sprites/ProfileImages/profile_1.png", "png");
    std::string scene = R"([{"name": "P", "components": [{"type": "ProfileManager",
        "profileImageDisplay": "/P/Pic", "profileButtons": )" +
                        testing::refs("/P/B", 3) + R"(}],
        "children": [{"name": "Pic", "components": [{"type": "Image"}]}, )" +
                        testing::numbered("B", 3, R"([{"type": "Button"}])") + "]}]";
    // Written before start(), so the missing picture is met while the display is still empty and
    // profile_0 has to step in.
    w.prefs().setInt(keys::SelectedProfileIndex, 7);
    LogCapture log;
    w.start(scene, kBase);
    auto& pic = w.comp<Image>("/P/Pic");
    EXPECT_TRUE(log.contains("Profile image not found at path: ProfileImages/profile_7"));
    EXPECT_EQ(pic.sprite, "sprites/ProfileImages/profile_0.png")
        << "an empty display gets the default";
    ASSERT_TRUE(w.comp<Button>("/P/B1").click());
    EXPECT_EQ(w.prefs().getInt(keys::SelectedProfileIndex), 1);
    EXPECT_EQ(pic.sprite, "sprites/ProfileImages/profile_1.png");
    // Drops the warning about profile_7, so the count of one below belongs to the click on B2
    // alone.
    log.clear();
    ASSERT_TRUE(w.comp<Button>("/P/B2").click());
    EXPECT_TRUE(log.contains("Profile image not found at path: ProfileImages/profile_2"));
    EXPECT_EQ(log.count(LogLevel::Warn), 1);
    EXPECT_EQ(pic.sprite, "sprites/ProfileImages/profile_1.png") << "the previous picture stays";
}

// The profile's three keys are one commit: a kill while saving leaves a restart with the whole
// profile or the entry panel again, never two keys of three.
TEST(UserProfileManager, AKillWhileSavingLeavesTheWholeProfileOrNone) {
    using testing::Found;
    testing::MenuWorld w;
    // The first function brings the world to the moment before the save, the second is the save
    // alone, and the third judges what the store holds afterwards.
    auto seen = testing::atEveryWriteOf(
        w,
        [&] {
            w.start(profileScene(), kBase);
            // The texts are set directly here, not through type(), so CheckInputs() is called by
            // hand before the avatar is chosen.
            w.comp<InputField>("/U/Name").text = "Ada";
            w.comp<InputField>("/U/Company").text = "Ada Coaches";
            w.get<UserProfileManager>().CheckInputs();
            w.get<UserProfileManager>().OnButtonClicked(2);
        },
        [&] { w.get<UserProfileManager>().SaveData(); },
        [&](PrefStore& s) {
            // Each has() adds 0 or 1. Three keys with a wrong name or index are not All and fall
            // through to Part, because the count is not 0.
            const int keys =
                s.has(keys::UserName) + s.has(keys::CompanyName) + s.has(keys::SelectedIndex);
            if (keys == 3 && s.getString(keys::UserName) == "Ada" &&
                s.getInt(keys::SelectedIndex) == 2)
                return Found::All;
            return keys == 0 ? Found::None : Found::Part;
        });
    // Both outcomes must turn up: a save that wrote nothing would give None alone, and one judged
    // only after its commit would give All alone.
    EXPECT_GT(seen.none, 0);
    EXPECT_GT(seen.all, 0);
}

}  // namespace
}  // namespace wf
