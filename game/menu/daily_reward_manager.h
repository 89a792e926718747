// DailyRewardManager: the seven-button daily reward strip. The button of the current day claims
// that day's reward into "TotalRewards"; a full day after the last claim the counter moves on by
// one at start-up. Its day counter and stamp are its own ("DailyDay", "DailyClaimTime"), apart from
// SevenDayRewards'.
#pragma once

#include <vector>

#include "game/menu/claim_time.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

class DailyRewardManager : public Behaviour {
  public:
    static constexpr const char* kTypeName = "DailyRewardManager";

    Table<Button> dayButtons;                                          // button i claims day i
    std::vector<int> rewardValues{100, 200, 300, 400, 500, 600, 700};  // day 0 .. day 6
    int totalRewards = 0;
    int currentDay = 0;            // the day whose button can be pressed
    claim::Stamp lastClaimTime;    // nullopt: the smallest date-and-time value
    int dayDuration = 24 * 3600;   // seconds after which the counter moves on by itself
    Ref<Text> mainMenuRewardText;  // may be absent

    static void describe(Describe<DailyRewardManager>& d);

    // Claims day `dayIndex` when it is the current day; any other index does nothing.
    void ClaimReward(int dayIndex);
    // At start-up: one day on (at most) once `dayDuration` has passed since the last claim.
    void CheckTimeForNextDay();
    void UpdateButtonInteractivity();     // only button `currentDay` is usable
    void UpdateMainMenuRewardsDisplay();  // "Total Rewards: N", when the text exists
    void ResetProgress();                 // deletes the three keys and starts over

    void start() override;

  private:
    template <int N>
    void claimDay() {
        ClaimReward(N);
    }
};

}  // namespace wf
