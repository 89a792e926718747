// The daily reward strip: day changes on the local clock, claims, reset, and unreadable stamps.
#include "game/menu/daily_reward_manager.h"

#include "game/level/saved_keys.h"
#include "platform/core/log.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

using testing::at;
using testing::plusHours;

// Runs a DailyRewardManager over a strip of seven buttons, with the clock and the saved keys set
// by each test. Start compares the clock with the stamp under DailyClaimTime and moves the day on
// by one at most; ClaimReward pays for the current day only, moves the day on and makes the next
// button usable. Saved values must be in place before w.start, because the day is settled there. A
// button's index is its day number, counted from 0.
std::string dailyScene() {
    return R"([{"name": "R", "components": [{"type": "DailyRewardManager",
                 "dayButtons": )" +
           testing::refs("/R/D", 7) + R"(,
                 "mainMenuRewardText": "/R/Total"}],
               "children": [)" +
           testing::numbered("D", 7, R"([{"type": "Button"}])") + R"(,
                 {"name": "Total", "components": [{"type": "Text"}]}]}])";
}

const LocalTime kBase = at("2026-03-10T12:00:00");

// Returns the index of the usable button, or -1 when there is none. A second usable button records
// a failure but does not stop the scan, so the last one found is returned.
int usableButton(testing::MenuWorld& w) {
    int found = -1;
    for (int i = 0; i < 7; ++i)
        if (w.comp<Button>("/R/D" + std::to_string(i)).interactable) {
            EXPECT_EQ(found, -1) << "two usable buttons";
            found = i;
        }
    return found;
}

// One start of the manager. Both times are offsets in hours from kBase, so the time since the
// claim is startHours minus lastClaimHours; a negative result means the clock was set back.
struct DayCase {
    const char* name;
    int storedDay;          // -1: no "DailyDay"
    double lastClaimHours;  // stamp relative to kBase; NAN: no "DailyClaimTime"
    double startHours;      // the clock at start, relative to kBase
    int expectedDay;
    bool stampMovesToStart;  // "DailyClaimTime" rewritten to the start time
};

TEST(DailyRewardManager, StartMovesTheDayOnOnlyAfterAFullDay) {
    // The limit of 24 h is inclusive: 23.9 keeps day 2 and 24 gives day 3. After 48 h the day is
    // still 3, and the stamp moves to the start time, so the second full day is not carried over.
    const DayCase cases[] = {
        {"first start: the smallest stamp moves to day 1", -1, NAN, 0, 1, true},
        {"23 h after the claim keeps the day", 2, 0, 23, 2, false},
        {"exactly 24 h moves one day", 2, 0, 24, 3, true},
        {"48 h moves one day only", 2, 0, 48, 3, true},
        {"clock set back before the stamp keeps the day", 2, 0, -30, 2, false},
        {"clock set back, still not 24 h past the stamp", 2, 0, 23.9, 2, false},
        {"past the last button no button is usable", 6, 0, 25, 7, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MenuWorld w;
        if (c.storedDay >= 0) w.prefs().setInt(keys::DailyDay, c.storedDay);
        // NAN compares unequal even to itself, so the missing stamp has to be recognised with
        // isnan.
        if (!std::isnan(c.lastClaimHours))
            w.prefs().setString(keys::DailyClaimTime,
                                formatIsoLocal(plusHours(kBase, c.lastClaimHours)));
        w.start(dailyScene(), plusHours(kBase, c.startHours));
        auto& d = w.get<DailyRewardManager>();
        EXPECT_EQ(d.currentDay, c.expectedDay);
        EXPECT_EQ(w.prefs().has(keys::DailyDay), c.storedDay >= 0 || c.expectedDay != 0);
        if (c.expectedDay != c.storedDay) {
            EXPECT_EQ(w.prefs().getInt(keys::DailyDay), c.expectedDay);
        }
        // Day 7 is one past the last button, D6, so no button may be usable then.
        EXPECT_EQ(usableButton(w), c.expectedDay < 7 ? c.expectedDay : -1);
        std::string stamp = w.prefs().getString(keys::DailyClaimTime, keys::kMinDateTime);
        // A row with a NAN claim time must set stampMovesToStart, or NAN would be used as an
        // offset here.
        std::string expected =
            formatIsoLocal(plusHours(kBase, c.stampMovesToStart ? c.startHours : c.lastClaimHours));
        EXPECT_EQ(stamp, expected);
        EXPECT_EQ(w.comp<Text>("/R/Total").text, "Total Rewards: 0");
    }
}

TEST(DailyRewardManager, ClaimsOnlyTheCurrentDayAndAddsItsReward) {
    testing::MenuWorld w;
    w.start(dailyScene(), kBase);  // fresh: day 1 is the claimable one
    auto& d = w.get<DailyRewardManager>();
    ASSERT_EQ(d.currentDay, 1);

    struct Step {
        int claim;
        int day, total;
    };
    // The rows share one manager, so each starts from the state the row before left; day and total
    // are the values after the claim. Day 1 pays 200 and day 2 pays 300, which makes 500. The
    // indices -1 and 99 lie outside the strip and change nothing.
    const Step steps[] = {
        {0, 1, 0},    // day 0 can never be claimed once the counter moved on
        {2, 1, 0},    // a later day does nothing
        {1, 2, 200},  // the current day pays its reward
        {2, 3, 500},  // and the next is usable at once, without waiting
        {-1, 3, 500}, {99, 3, 500},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.claim);
        d.ClaimReward(s.claim);
        EXPECT_EQ(d.currentDay, s.day);
        EXPECT_EQ(d.totalRewards, s.total);
        EXPECT_EQ(w.prefs().getInt(keys::TotalRewards), s.total);
        EXPECT_EQ(w.prefs().getInt(keys::DailyDay), s.day);
        EXPECT_EQ(usableButton(w), s.day);
        EXPECT_EQ(w.comp<Text>("/R/Total").text, "Total Rewards: " + std::to_string(s.total));
    }
    // A click on the usable button claims through the declared handler.
    EXPECT_TRUE(w.comp<Button>("/R/D3").onClick.empty());
    // The list was empty, so this is the only handler and the click pays once: 500 plus 400 for
    // day 3 is 900.
    w.comp<Button>("/R/D3").onClick.push_back({Ref<SceneObject>(&w.obj("/R")), "ClaimReward3"});
    EXPECT_TRUE(w.comp<Button>("/R/D3").click());
    EXPECT_EQ(d.totalRewards, 900);
    // The first click moved the day to 4, which made D3 unusable, so click returns false and pays
    // nothing.
    EXPECT_FALSE(w.comp<Button>("/R/D3").click()) << "no longer usable";
}

TEST(DailyRewardManager, ResetDeletesTheThreeKeysAndStartsOver) {
    testing::MenuWorld w;
    w.start(dailyScene(), kBase);
    auto& d = w.get<DailyRewardManager>();
    // The claim gives the reset a non-zero total and a later day to clear.
    d.ClaimReward(1);
    d.ResetProgress();
    for (const char* k : {keys::DailyDay, keys::TotalRewards, keys::DailyClaimTime})
        EXPECT_FALSE(w.prefs().has(k)) << k;
    EXPECT_EQ(d.currentDay, 0);
    EXPECT_EQ(d.totalRewards, 0);
    EXPECT_FALSE(d.lastClaimTime.has_value());
    // A reset leaves day 0 claimable at once, unlike a first start, which moves straight on to day
    // 1.
    EXPECT_EQ(usableButton(w), 0);
    EXPECT_EQ(w.comp<Text>("/R/Total").text, "Total Rewards: 0");
    // The next start sees the smallest stamp again and moves to day 1.
    w.start(dailyScene(), plusHours(kBase, 1));
    EXPECT_EQ(w.get<DailyRewardManager>().currentDay, 1);
}

TEST(DailyRewardManager, TotalSaturatesInsteadOfWrapping) {
    testing::MenuWorld w;
    // Adding 200 to this would give 2147483800, which is 153 above the largest 32-bit int, so the
    // total stops at 2147483647.
    w.prefs().setInt(keys::TotalRewards, 2147483600);
    w.start(dailyScene(), kBase);
    w.get<DailyRewardManager>().ClaimReward(1);
    EXPECT_EQ(w.prefs().getInt(keys::TotalRewards), 2147483647);
}

TEST(DailyRewardManager, AnUnreadableStampCountsAsNowAndIsRewritten) {
    // Being well formed is not enough: 31 February does not exist, and the plain dates in 1715,
    // 1969, 2300 and 9999 are treated as unreadable too.
    const char* stamps[] = {"10/03/2026 12:00:00",
                            "garbage",
                            "",
                            "0000-01-01T00:00:00",
                            "9999-12-31T23:59:59",
                            "2026-02-31T10:00:00",
                            "2300-01-01T00:00:00",
                            "1715-06-01T00:00:00",
                            "1969-12-31T23:00:00"};
    for (const char* s : stamps) {
        SCOPED_TRACE(s);
        testing::MenuWorld w;
        // The capture has to exist before w.start, since the warning is logged during the start.
        LogCapture log;
        w.prefs().setInt(keys::DailyDay, 2);
        w.prefs().setString(keys::DailyClaimTime, s);
        w.start(dailyScene(), kBase);
        // Counting the stamp as now leaves no time elapsed, so the stored day 2 stays.
        EXPECT_EQ(w.get<DailyRewardManager>().currentDay, 2) << "no free day";
        EXPECT_EQ(w.prefs().getString(keys::DailyClaimTime), formatIsoLocal(kBase));
        EXPECT_EQ(log.count(LogLevel::Warn), 1) << log.dump();
        EXPECT_TRUE(log.contains("DailyClaimTime")) << log.dump();
    }
    // A stamp stored as a number is no text at all.
    testing::MenuWorld w;
    w.prefs().setInt(keys::DailyClaimTime, 5);
    w.start(dailyScene(), kBase);
    // With no stamp at all this start would have moved to day 1; staying at 0 shows that a stamp
    // of the wrong type counts as now, not as missing.
    EXPECT_EQ(w.get<DailyRewardManager>().currentDay, 0);
    EXPECT_EQ(w.prefs().getString(keys::DailyClaimTime), formatIsoLocal(kBase));
}

TEST(DailyRewardManager, AMissingTotalTextIsFine) {
    testing::MenuWorld w;
    w.start(R"([{"name": "R", "components": [{"type": "DailyRewardManager",
                 "dayButtons": ["/R/D0"]}], "children": [{"name": "D0", "components": [{"type": "Button"}]}]}])",
            kBase);
    auto& d = w.get<DailyRewardManager>();
    // The strip has a single button, D0, yet day 1 still pays its 200: a claim needs neither a
    // button for its day nor a total text.
    d.ClaimReward(1);
    EXPECT_EQ(d.totalRewards, 200);
}

// A daily claim is its total, its time and its day in one commit.
TEST(DailyRewardManager, AKillDuringAClaimLeavesAllOfItOrNone) {
    using testing::Found;
    testing::MenuWorld w;
    auto seen = testing::atEveryWriteOf(
        w, [&] { w.start(dailyScene(), kBase); },
        [&] { w.get<DailyRewardManager>().ClaimReward(1); },
        [&](PrefStore& s) {
            // The first start leaves day 1 and no total; a finished claim leaves day 2 and 200.
            // Any mixture, such as 200 with the day still 1, is reported as Part.
            const bool total = s.getInt(keys::TotalRewards) == 200;
            const bool day = s.getInt(keys::DailyDay) == 2;
            if (total && day) return Found::All;
            return !total && s.getInt(keys::DailyDay) == 1 ? Found::None : Found::Part;
        });
    // Both counts must be above zero, which shows that states from before and after the commit
    // were really seen.
    EXPECT_GT(seen.none, 0);
    EXPECT_GT(seen.all, 0);
}

}  // namespace
}  // namespace wf
