// The seven-day reward calendar.
#include "game/menu/seven_day_rewards.h"

#include <cstdio>
#include <string>

#include "game/level/saved_keys.h"
#include "game/menu/money.h"
#include "platform/core/engine.h"
#include "platform/store/pref_store.h"

namespace wf {

// Runs a reward calendar from two stored values, the next day to claim and the time of the last
// claim. InitializeRewards() loads both and labels all the buttons; update() then has
// UpdateButtonTimers() decide each frame whether the current day's button counts down or can be
// pressed. A claim goes through claimDay(), which advances the day, stamps the time and pays the
// balance as one batch. The balance texts are read from the store each frame, so they also follow
// changes made elsewhere.
void SevenDayRewards::describe(Describe<SevenDayRewards>& d) {
    d.field("rewardButtons", &SevenDayRewards::rewardButtons)
        .field("buttonText", &SevenDayRewards::buttonText)
        .field("lockImages", &SevenDayRewards::lockImages)
        .field("currentDay", &SevenDayRewards::currentDay)
        .field("Mainmenutext", &SevenDayRewards::Mainmenutext)
        .field("modePnltext", &SevenDayRewards::modePnltext)
        .field("levelPnltext", &SevenDayRewards::levelPnltext)
        .field("claimedSprite", &SevenDayRewards::claimedSprite);
    d.handler("InitializeRewards", &SevenDayRewards::InitializeRewards)
        .handler("UpdateButtonTimers", &SevenDayRewards::UpdateButtonTimers)
        .handler("ClaimDay1", &SevenDayRewards::ClaimDay1)
        .handler("ClaimDay2", &SevenDayRewards::ClaimDay2)
        .handler("ClaimDay3", &SevenDayRewards::ClaimDay3)
        .handler("ClaimDay4", &SevenDayRewards::ClaimDay4)
        .handler("ClaimDay5", &SevenDayRewards::ClaimDay5)
        .handler("ClaimDay6", &SevenDayRewards::ClaimDay6)
        .handler("ClaimDay7", &SevenDayRewards::ClaimDay7);
}

void SevenDayRewards::start() {
    InitializeRewards();
}

void SevenDayRewards::InitializeRewards() {
    PrefStore& prefs = engine().prefs();
    lastClaimTime = claim::read(prefs, engine().device().now());
    currentDay = prefs.getInt(keys::CurrentDay, 0);
    for (int b = 0; b < rewardButtons.size(); ++b) {
        // Every button starts disabled and UpdateButtonTimers() enables just the current day's;
        // the claiming order rests on this.
        rewardButtons[b].interactable = false;
        // With currentDay 2, buttons 0 and 1 read "Claimed" without a lock, and 2 to 6 read
        // "Locked". Button 2 stays so only until the timer check next runs.
        if (b == currentDay) {
            lockImages[b].setActive(true);
            buttonText[b].text = "Locked";
        } else {
            buttonText[b].text = b < currentDay ? "Claimed" : "Locked";
            lockImages[b].setActive(b > currentDay);
        }
    }
}

void SevenDayRewards::update() {
    // One read serves all three texts: nothing between them changes "sco".
    std::string balance = std::to_string(engine().prefs().getInt(keys::sco, 0));
    setText(Mainmenutext, balance);
    UpdateButtonTimers();
    setText(modePnltext, balance);
    setText(levelPnltext, balance);
}

void SevenDayRewards::setText(const Ref<Text>& ref, const std::string& value) {
    // A panel without this display is fine; only changed texts are written.
    if (Text* t = ref.get(); t && t->text != value) t->text = value;
}

std::string SevenDayRewards::countdownText(long long remainingMs) {
    // Whole seconds, rounded down: 82,800,000 ms gives "23:00:00", three days give "72:00:00", and
    // the last 999 ms show "00:00:00".
    long long s = remainingMs / 1000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld until unlock", s / 3600, s / 60 % 60,
                  s % 60);
    return buf;
}

void SevenDayRewards::UpdateButtonTimers() {
    int day = currentDay;
    // After the seventh claim currentDay is 7, so there is no button left to time and all keep
    // their "Claimed" label.
    if (day < 0 || day >= rewardButtons.size() || day >= int(unlockIntervals.size())) return;
    long long elapsed = claim::elapsedMs(engine().device().now(), lastClaimTime);
    // The intervals are in seconds and the elapsed time in milliseconds. Day 2 (index 1) waits
    // 86,400 s, or 86,400,000 ms; one hour after the first claim 82,800,000 ms remain.
    long long waitMs = unlockIntervals[size_t(day)] * 1000;
    Button& button = rewardButtons[day];
    if (elapsed >= waitMs) {
        button.interactable = true;
        buttonText[day].text = "Claim";
        lockImages[day].setActive(false);
    } else {
        std::string label = countdownText(waitMs - elapsed);
        Text& text = buttonText[day];
        if (text.text != label) text.text = std::move(label);
        button.interactable = false;
        lockImages[day].setActive(true);
    }
}

// Moves the calendar on but pays nothing; claimDay() adds the pay.
void SevenDayRewards::CollectReward(int dayIndex) {
    buttonText[dayIndex].text = "Claimed";
    rewardButtons[dayIndex].interactable = false;
    lockImages[dayIndex].setActive(false);
    PrefStore& prefs = engine().prefs();
    LocalTime now = engine().device().now();
    lastClaimTime = now;
    // The time and the day must both be stored before InitializeRewards() below, which reloads
    // them from the store and would otherwise bring back the old day.
    claim::write(prefs, now);
    currentDay = money::add(currentDay, 1);
    prefs.setInt(keys::CurrentDay, currentDay);
    prefs.save();
    InitializeRewards();
}

void SevenDayRewards::UpdateTotalScore(int bonus) {
    PrefStore& prefs = engine().prefs();
    // Saturates instead of wrapping, so a balance near INT_MAX can't turn negative through a
    // reward.
    prefs.setInt(keys::sco, money::add(prefs.getInt(keys::sco, 0), bonus));
    prefs.save();
}

void SevenDayRewards::claimDay(int n) {
    // The day, its time and its pay are one commit: a kill or a failing disk in between must not
    // leave a day claimed and never paid. A step that throws takes all three back.
    auto claim = engine().prefs().batch();
    // n counts days from 1 and the tables from 0: claimDay(3) marks index 2 and pays rewards[2],
    // which is 900.
    CollectReward(n - 1);
    UpdateTotalScore(rewards[size_t(n - 1)]);
    claim.commit();
}

// Only the first day has scene work of its own, stopping the animation and showing the claimed
// picture; the other days go straight to claimDay().
void SevenDayRewards::ClaimDay1() {
    SceneObject& first = rewardButtons[0].object();
    // The first button's attention animation, when the scene gives it one.
    if (Component* anim = first.getByTypeName("Animator")) anim->setEnabled(false);
    claimedSprite->setActive(true);
    claimDay(1);
}
void SevenDayRewards::ClaimDay2() {
    claimDay(2);
}
void SevenDayRewards::ClaimDay3() {
    claimDay(3);
}
void SevenDayRewards::ClaimDay4() {
    claimDay(4);
}
void SevenDayRewards::ClaimDay5() {
    claimDay(5);
}
void SevenDayRewards::ClaimDay6() {
    claimDay(6);
}
void SevenDayRewards::ClaimDay7() {
    claimDay(7);
}

}  // namespace wf
