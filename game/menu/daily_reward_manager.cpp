// The daily reward strip.
#include "game/menu/daily_reward_manager.h"

#include <string>

#include "game/level/saved_keys.h"
#include "game/menu/money.h"
#include "platform/core/engine.h"

namespace wf {

void DailyRewardManager::describe(Describe<DailyRewardManager>& d) {
    d.field("dayButtons", &DailyRewardManager::dayButtons)
        .field("rewardValues", &DailyRewardManager::rewardValues)
        .field("totalRewards", &DailyRewardManager::totalRewards)
        .field("currentDay", &DailyRewardManager::currentDay)
        .field("dayDuration", &DailyRewardManager::dayDuration)
        .field("mainMenuRewardText", &DailyRewardManager::mainMenuRewardText);
    // The day buttons bind these: a button handler takes no argument.
    d.handler("ClaimReward0", &DailyRewardManager::claimDay<0>)
        .handler("ClaimReward1", &DailyRewardManager::claimDay<1>)
        .handler("ClaimReward2", &DailyRewardManager::claimDay<2>)
        .handler("ClaimReward3", &DailyRewardManager::claimDay<3>)
        .handler("ClaimReward4", &DailyRewardManager::claimDay<4>)
        .handler("ClaimReward5", &DailyRewardManager::claimDay<5>)
        .handler("ClaimReward6", &DailyRewardManager::claimDay<6>);
    d.handler("CheckTimeForNextDay", &DailyRewardManager::CheckTimeForNextDay)
        .handler("UpdateButtonInteractivity", &DailyRewardManager::UpdateButtonInteractivity)
        .handler("UpdateMainMenuRewardsDisplay", &DailyRewardManager::UpdateMainMenuRewardsDisplay)
        .handler("ResetProgress", &DailyRewardManager::ResetProgress);
}

void DailyRewardManager::start() {
    PrefStore& prefs = engine().prefs();
    // A save from before the strip had keys of its own goes on from the shared counter.
    if (!prefs.has(keys::DailyDay) && prefs.has(keys::CurrentDay)) {
        auto carry = prefs.batch();
        prefs.setInt(keys::DailyDay, prefs.getInt(keys::CurrentDay, 0));
        if (prefs.has(keys::LastClaimTime))
            prefs.setString(keys::DailyClaimTime, prefs.getString(keys::LastClaimTime));
        carry.commit();
    }
    currentDay = prefs.getInt(keys::DailyDay, 0);
    totalRewards = prefs.getInt(keys::TotalRewards, 0);
    lastClaimTime = claim::read(prefs, engine().device().now(), keys::DailyClaimTime);
    UpdateMainMenuRewardsDisplay();
    CheckTimeForNextDay();
    UpdateButtonInteractivity();
}

void DailyRewardManager::CheckTimeForNextDay() {
    LocalTime now = engine().device().now();
    if (claim::elapsedMs(now, lastClaimTime) < static_cast<long long>(dayDuration) * 1000) return;
    currentDay = money::add(currentDay, 1);
    // The day and its time change together, or the next start counts the day again.
    auto dayChange = engine().prefs().batch();
    engine().prefs().setInt(keys::DailyDay, currentDay);
    lastClaimTime = now;
    claim::write(engine().prefs(), now, keys::DailyClaimTime);
    dayChange.commit();
}

void DailyRewardManager::ClaimReward(int dayIndex) {
    if (dayIndex != currentDay) return;
    // A day past the reward table (a scene with more buttons than rewards) pays nothing rather
    // than reading outside the table.
    if (dayIndex < 0 || dayIndex >= int(rewardValues.size())) return;
    PrefStore& prefs = engine().prefs();
    // The total, the claim's time and the day counter are one commit.
    auto claim = prefs.batch();
    totalRewards = money::add(totalRewards, rewardValues[size_t(dayIndex)]);
    prefs.setInt(keys::TotalRewards, totalRewards);
    LocalTime now = engine().device().now();
    lastClaimTime = now;
    claim::write(prefs, now, keys::DailyClaimTime);
    currentDay = money::add(currentDay, 1);
    prefs.setInt(keys::DailyDay, currentDay);
    claim.commit();
    UpdateButtonInteractivity();
    UpdateMainMenuRewardsDisplay();
}

void DailyRewardManager::UpdateButtonInteractivity() {
    for (int i = 0; i < dayButtons.size(); ++i) dayButtons[i].interactable = (i == currentDay);
}

void DailyRewardManager::UpdateMainMenuRewardsDisplay() {
    if (Text* t = mainMenuRewardText.get())
        t->text = "Total Rewards: " + std::to_string(totalRewards);
}

void DailyRewardManager::ResetProgress() {
    PrefStore& prefs = engine().prefs();
    auto reset = prefs.batch();
    prefs.deleteKey(keys::DailyDay);
    prefs.deleteKey(keys::TotalRewards);
    prefs.deleteKey(keys::DailyClaimTime);
    reset.commit();
    totalRewards = 0;
    currentDay = 0;
    lastClaimTime.reset();
    UpdateButtonInteractivity();
    UpdateMainMenuRewardsDisplay();
}

}  // namespace wf
