// SevenDayRewards: the reward calendar. Seven buttons claimed strictly in order, each unlocking a
// fixed time after the previous claim and paying into the money balance "sco". Also keeps three
// balance texts of the menu current every frame.
#pragma once

#include <array>
#include <string>

#include "game/menu/claim_time.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

class SevenDayRewards : public Behaviour {
  public:
    static constexpr const char* kTypeName = "SevenDayRewards";

    Table<Button> rewardButtons;    // day 1 at index 0; the first carries an animation
    Table<Text> buttonText;         // each button's label
    Table<SceneObject> lockImages;  // the lock over each button
    claim::Stamp lastClaimTime;     // nullopt: the smallest date-and-time value
    int currentDay = 0;             // the next day to claim, 0..7
    // Wait before day i+1 can be claimed, counted from the last claim, in seconds.
    static constexpr std::array<long long, 7> unlockIntervals{
        0, 24 * 3600, 72 * 3600, 120 * 3600, 168 * 3600, 216 * 3600, 288 * 3600};
    static constexpr std::array<int, 7> rewards{300, 600, 900, 1200, 1500, 1800, 2100};
    Ref<Text> Mainmenutext, modePnltext, levelPnltext;  // balance displays
    Ref<SceneObject> claimedSprite;                     // shown when day 1 is claimed

    static void describe(Describe<SevenDayRewards>& d);

    void InitializeRewards();   // reads the keys and labels every button
    void UpdateButtonTimers();  // the current day's button: countdown or "Claim"
    void CollectReward(int dayIndex);
    void UpdateTotalScore(int bonus);  // "sco" + bonus (saturating), saved at once
    void ClaimDay1();
    void ClaimDay2();
    void ClaimDay3();
    void ClaimDay4();
    void ClaimDay5();
    void ClaimDay6();
    void ClaimDay7();

    // "HH:MM:SS until unlock" for a remaining time in milliseconds, hours not wrapped at a day.
    static std::string countdownText(long long remainingMs);

    void start() override;
    void update() override;

  private:
    void claimDay(int n);
    static void setText(const Ref<Text>& ref, const std::string& value);
};

}  // namespace wf
