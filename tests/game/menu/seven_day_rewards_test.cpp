// The seven-day reward calendar: order, waits, labels, the balance, and the keys it shares with
// the daily reward.
#include "game/menu/seven_day_rewards.h"

#include "game/level/saved_keys.h"
#include "game/menu/daily_reward_manager.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

using testing::at;
using testing::plusHours;

// Moves the device clock, runs frames and reads the calendar's seven buttons through the helpers
// label, usable and locked. What lasts between starts is held in the store: the day reached, the
// time of the last claim and the balance. A claim writes all three at once, and the frames that
// follow work out the countdown from them and the clock. Later tests place a DailyRewardManager
// beside the calendar to show that their counters stay apart, and the final one cuts a claim short
// at successive file writes.
const LocalTime kBase = at("2026-03-10T12:00:00");

std::string calendarObject() {
    // Returns one object without the list brackets, so that it can stand alone or beside the daily
    // strip. The Label and Lock children must keep their names, because the reference lists reach
    // them by path, as in /S/B0/Label.
    return R"({"name": "S", "components": [{"type": "SevenDayRewards",
                 "rewardButtons": )" +
           testing::refs("/S/B", 7) + R"(,
                 "buttonText": )" +
           testing::refs("/S/B", 7, "/Label") + R"(,
                 "lockImages": )" +
           testing::refs("/S/B", 7, "/Lock") + R"(,
                 "Mainmenutext": "/S/Main", "modePnltext": "/S/Mode", "levelPnltext": "/S/Level",
                 "claimedSprite": "/S/Done"}],
               "children": [)" +
           testing::numbered(
               "B", 7, R"([{"type": "Button"}])",
               R"([{"name": "Label", "components": [{"type": "Text"}]}, {"name": "Lock"}])") +
           R"(, {"name": "Main", "components": [{"type": "Text"}]},
                {"name": "Mode", "components": [{"type": "Text"}]},
                {"name": "Level", "components": [{"type": "Text"}]},
                {"name": "Done", "active": false}]})";
}

std::string calendarScene() {
    return "[" + calendarObject() + "]";
}

// Buttons count from 0 and days from 1, so day 4 is found at b = 3; the helpers below take the
// button index, while claim takes the day.
std::string label(testing::MenuWorld& w, int b) {
    return w.comp<Text>("/S/B" + std::to_string(b) + "/Label").text;
}
bool usable(testing::MenuWorld& w, int b) {
    return w.comp<Button>("/S/B" + std::to_string(b)).interactable;
}
bool locked(testing::MenuWorld& w, int b) {
    return w.obj("/S/B" + std::to_string(b) + "/Lock").activeSelf();
}

void claim(testing::MenuWorld& w, int day) {
    // Through the declared handler, as a bound button calls it.
    const HandlerDesc* h = typeOf<SevenDayRewards>().handler("ClaimDay" + std::to_string(day));
    // An ASSERT leaves only this helper, not the test that called it, so the test goes on after a
    // missing handler.
    ASSERT_NE(h, nullptr);
    h->call(w.get<SevenDayRewards>());
}

TEST(SevenDayRewards, CountdownShowsWholeHours) {
    struct Case {
        long long ms;
        const char* text;
    };
    // Parts of a second are cut off, not rounded: 999 ms reads 00:00:00. Hours never turn into
    // days, so twelve days read 288:00:00.
    const Case cases[] = {
        {(71 * 3600 + 59 * 60 + 59) * 1000LL, "71:59:59 until unlock"},
        {(23 * 3600 + 59 * 60 + 59) * 1000LL + 999, "23:59:59 until unlock"},
        {24 * 3600 * 1000LL, "24:00:00 until unlock"},
        {61 * 1000LL, "00:01:01 until unlock"},
        {999, "00:00:00 until unlock"},
        {288 * 3600 * 1000LL, "288:00:00 until unlock"},
    };
    for (auto& c : cases) EXPECT_EQ(SevenDayRewards::countdownText(c.ms), c.text) << c.ms;
}

TEST(SevenDayRewards, FirstStartOffersDayOneAndLabelsTheRest) {
    testing::MenuWorld w;
    w.prefs().setInt(keys::sco, 40);
    w.start(calendarScene(), kBase);
    EXPECT_EQ(label(w, 0), "Claim");
    EXPECT_TRUE(usable(w, 0));
    EXPECT_FALSE(locked(w, 0));
    // Nothing has been claimed yet, so there is no time to count from and the later days say
    // Locked instead of showing a countdown.
    for (int b = 1; b < 7; ++b) {
        EXPECT_EQ(label(w, b), "Locked");
        EXPECT_FALSE(usable(w, b));
        EXPECT_TRUE(locked(w, b));
    }
    // The calendar shows the bare number, without the $ that the main menu adds to its balance
    // texts.
    for (const char* t : {"/S/Main", "/S/Mode", "/S/Level"}) EXPECT_EQ(w.comp<Text>(t).text, "40");
}

TEST(SevenDayRewards, ClaimsInOrderWithTheTablesWaitsAndRewards) {
    // Wait (hours after the previous claim) and reward of each day.
    const int waits[] = {0, 24, 72, 120, 168, 216, 288};
    const int rewards[] = {300, 600, 900, 1200, 1500, 1800, 2100};
    testing::MenuWorld w;
    w.start(calendarScene(), kBase);
    LocalTime claimAt = kBase;
    int balance = 0;
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        int b = day - 1;
        // Day 1 has no wait, so there is no moment before its opening to check.
        if (waits[b] > 0) {
            // The frame moves the clock a little further, so slightly less than a second remains.
            // The label cuts that to 00:00:00 while the button is still closed: an all-zero
            // countdown does not yet mean that the day is open.
            w.engine->device().setClock(plusHours(claimAt, waits[b]) - std::chrono::seconds(1));
            w.frames(1);
            EXPECT_FALSE(usable(w, b)) << "one second early";
            EXPECT_EQ(label(w, b), "00:00:00 until unlock");
        }
        w.engine->device().setClock(plusHours(claimAt, waits[b]) - std::chrono::milliseconds(16));
        w.frames(1);  // the frame's step brings the clock to exactly the wait
        EXPECT_TRUE(usable(w, b)) << "a remaining time of zero shows Claim";
        EXPECT_EQ(label(w, b), "Claim");
        EXPECT_TRUE(w.comp<Button>("/S/B" + std::to_string(b)).interactable);
        // The next wait runs from the moment of this claim, not from the first start. Day 3 thus
        // opens 72 hours after day 2 was claimed, which is 96 hours after day 1.
        claimAt = w.engine->device().now();
        claim(w, day);
        balance += rewards[b];
        // The store, the label and the lock are already right when the claim returns; the balance
        // texts are checked after one more frame.
        EXPECT_EQ(w.prefs().getInt(keys::sco), balance);
        EXPECT_EQ(w.prefs().getInt(keys::CurrentDay), day);
        EXPECT_EQ(w.prefs().getString(keys::LastClaimTime), formatIsoLocal(claimAt));
        EXPECT_EQ(label(w, b), "Claimed");
        EXPECT_FALSE(usable(w, b));
        EXPECT_FALSE(locked(w, b));
        w.frames(1);
        EXPECT_EQ(w.comp<Text>("/S/Main").text, std::to_string(balance)) << "within one frame";
        EXPECT_EQ(w.comp<Text>("/S/Level").text, std::to_string(balance));
        // As a button index, day points to the following day's button; after day 7 there is none.
        if (day < 7) {
            EXPECT_FALSE(usable(w, day)) << "the next day waits";
            EXPECT_TRUE(locked(w, day));
        }
    }
    EXPECT_EQ(balance, 8400);
    for (int b = 0; b < 7; ++b) EXPECT_EQ(label(w, b), "Claimed");
    // The saved day is now 7, one past the last button index, so these frames must not reach for
    // an eighth button.
    w.frames(3);  // nothing left to count down
    for (int b = 0; b < 7; ++b) EXPECT_FALSE(usable(w, b));
}

TEST(SevenDayRewards, CountdownAfterClaimsShowsAllRemainingHours) {
    testing::MenuWorld w;
    w.start(calendarScene(), kBase);
    claim(w, 1);
    EXPECT_TRUE(w.obj("/S/Done").activeSelf()) << "day 1 shows its claimed picture";
    w.frames(1);
    EXPECT_EQ(label(w, 1), "23:59:59 until unlock");
    w.engine->device().advanceClock(24 * 3600);
    w.frames(1);
    ASSERT_EQ(label(w, 1), "Claim");
    claim(w, 2);
    w.frames(1);
    EXPECT_EQ(label(w, 2), "71:59:59 until unlock");
    // The remaining time is worked out afresh from the saved claim time and the current clock, so
    // a jump shows at the next frame: 72 hours less 48, less the frames already run, reads
    // 23:59:59.
    w.engine->device().advanceClock(48 * 3600);
    w.frames(1);
    EXPECT_EQ(label(w, 2), "23:59:59 until unlock");
    // Setting the clock back makes the day wait longer by the same amount.
    w.engine->device().advanceClock(-10 * 3600);
    w.frames(1);
    EXPECT_EQ(label(w, 2), "33:59:59 until unlock");
}

TEST(SevenDayRewards, ALaterStartReadsTheSavedDay) {
    testing::MenuWorld w;
    w.prefs().setInt(keys::CurrentDay, 3);
    w.prefs().setString(keys::LastClaimTime, formatIsoLocal(kBase));
    w.start(calendarScene(), plusHours(kBase, 200));
    for (int b = 0; b < 3; ++b) EXPECT_EQ(label(w, b), "Claimed");
    EXPECT_EQ(label(w, 3), "Claim") << "120 h have passed";
    // 200 hours would also cover the 168 that day 5 waits, but that wait begins only with the
    // claim of day 4, so one day opens at a time.
    for (int b = 4; b < 7; ++b) EXPECT_EQ(label(w, b), "Locked");
}

TEST(SevenDayRewards, BalanceSaturatesAtTheIntRange) {
    testing::MenuWorld w;
    w.prefs().setInt(keys::sco, 2147483500);
    w.start(calendarScene(), kBase);
    // The reward of 300 would bring the balance to 2147483800, past the largest int, so the sum
    // stops at the limit instead of wrapping to a negative number.
    claim(w, 1);
    EXPECT_EQ(w.prefs().getInt(keys::sco), 2147483647);
}

std::string calendarAndDailyScene() {
    // Both components start in one scene on one store, so a write by either to a key of the other
    // would show.
    return "[" + calendarObject() +
           R"(, {"name": "R", "components": [{"type": "DailyRewardManager",
                 "dayButtons": )" +
           testing::refs("/R/D", 7) + R"(}],
               "children": [)" +
           testing::numbered("D", 7, R"([{"type": "Button"}])") + "]}]";
}

// Mend: the daily strip keeps a counter of its own. It used to move this calendar's, so a new
// player who left day 1 unclaimed found it "Claimed" at the next start and was never paid.
TEST(SevenDayRewards, ADayNeverClaimedIsNeverShownClaimed) {
    std::string both = calendarAndDailyScene();
    testing::MenuWorld w;
    w.start(both, kBase);
    EXPECT_EQ(w.get<SevenDayRewards>().currentDay, 0);
    EXPECT_EQ(w.get<DailyRewardManager>().currentDay, 1) << "the strip's own first-start move";

    // Time alone does not move the calendar: with nothing claimed it still stands at 0 and offers
    // day 1.
    w.start(both, plusHours(kBase, 25));
    EXPECT_EQ(w.get<SevenDayRewards>().currentDay, 0);
    EXPECT_EQ(label(w, 0), "Claim");
    claim(w, 1);
    EXPECT_EQ(w.prefs().getInt(keys::sco), 300);
    EXPECT_EQ(label(w, 0), "Claimed");

    // Claims and the reset of the strip leave the calendar where its own claims put it.
    auto& daily = w.get<DailyRewardManager>();
    daily.ClaimReward(daily.currentDay);
    // This start destroys the engine that daily refers to, so the strip is fetched again below.
    // Only one hour has passed since the claim, so day 2 still shows a countdown of nearly 23
    // hours.
    w.start(both, plusHours(kBase, 26));
    EXPECT_EQ(w.get<SevenDayRewards>().currentDay, 1);
    EXPECT_EQ(label(w, 1).find("until unlock") != std::string::npos, true) << label(w, 1);
    w.get<DailyRewardManager>().ResetProgress();
    EXPECT_EQ(w.prefs().getInt(keys::CurrentDay), 1);
    EXPECT_TRUE(w.prefs().has(keys::LastClaimTime));
}

TEST(SevenDayRewards, AnOlderSavesSharedCounterStartsTheDailyStrip) {
    testing::MenuWorld w;
    w.prefs().setInt(keys::CurrentDay, 3);
    w.prefs().setString(keys::LastClaimTime, formatIsoLocal(kBase));
    w.start(calendarAndDailyScene(), plusHours(kBase, 2));
    EXPECT_EQ(w.get<DailyRewardManager>().currentDay, 3);
    EXPECT_EQ(w.get<SevenDayRewards>().currentDay, 3);
    // The strip takes its first number from the calendar's key and saves it under its own, so from
    // here on the two can move apart.
    EXPECT_EQ(w.prefs().getInt(keys::DailyDay), 3);
}

// A claim is its day, its time and its pay in one commit: a kill at any of its writes leaves a
// restart with the day claimed and paid, or not claimed at all.
TEST(SevenDayRewards, AKillDuringAClaimLeavesItPaidOrUnclaimed) {
    using testing::Found;
    testing::MenuWorld w;
    // 30 hours are past the 24 that day 2 waits, so the claim is allowed.
    const LocalTime when = plusHours(kBase, 30);
    auto seen = testing::atEveryWriteOf(
        w,
        [&] {
            // Each round works on a new file store, so the state before the claim is written again
            // every time: day 1 claimed and 300 paid. A complete claim of day 2 then leaves 900.
            w.prefs().setInt(keys::CurrentDay, 1);
            w.prefs().setString(keys::LastClaimTime, formatIsoLocal(kBase));
            w.prefs().setInt(keys::sco, 300);
            w.start(calendarScene(), when);
        },
        [&] { claim(w, 2); },
        [&](PrefStore& s) {
            const bool day = s.getInt(keys::CurrentDay) == 2;
            const bool time = s.getString(keys::LastClaimTime) == formatIsoLocal(when);
            const bool paid = s.getInt(keys::sco) == 900;
            if (day && time && paid) return Found::All;
            // The old balance is asked for as well, so an unclaimed day with any other sum counts
            // as a part and fails the test.
            if (!day && !time && !paid && s.getInt(keys::sco) == 300) return Found::None;
            return Found::Part;
        });
    // Both outcomes must have occurred; otherwise the kills would all have fallen on one side of
    // the commit and shown nothing about the step between.
    EXPECT_GT(seen.none, 0);
    EXPECT_GT(seen.all, 0);
}

}  // namespace
}  // namespace wf
