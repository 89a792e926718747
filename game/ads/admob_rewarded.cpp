// AdmobAdManager: the rewarded ad and the rewarded interstitial, whose reward skips the level
// intro.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "game/ads/admob_ad_manager.h"
#include "game/level/game_play.h"
#include "platform/core/log.h"

namespace wf {

namespace {
// "{0}" style numbers as the log lines have always shown them: no trailing zeros.
std::string number(double v) {
    std::ostringstream o;
    // Default stream formatting keeps up to six significant digits: 10.0 prints as 10, 2.5 as 2.5
    // and 1234567 as 1.23457e+06.
    o << v;
    return o.str();
}
}  // namespace

// --- rewarded ad ---

void AdmobAdManager::LoadRewardedAd() {
    if (stopShowingAds || !wantToShowVideoAd) return;
    if (!adsAllowed()) return;
    // The test unit replaces an empty ID, and the choice stays in the member for later loads.
    if (ShowTestAds || rewardedVideoID.empty())
        rewardedVideoID = AdsSdk::testUnitId(AdFormat::Rewarded);
    // The held ad goes before the new request is made, so a show attempted before a load completes
    // finds nothing ready and takes the failure branch of showVideoAd.
    if (_rewardedAd) {
        _rewardedAd->destroy();
        _rewardedAd.reset();
    }
    Log::info("Loading the rewarded ad.");
    sdk().load(AdFormat::Rewarded, rewardedVideoID, AdRequest{},
               whileAlive([this](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
                   // A missing ad counts as a failure even without an error, which is why the log
                   // text falls back to an empty string. No retry is scheduled from here.
                   if (!ad || error) {
                       Log::error("Rewarded ad failed to load an ad with error : " +
                                  (error ? error->text() : std::string()));
                       return;
                   }
                   Log::info("Rewarded ad loaded with response : " + ad->responseInfo());
                   // Loads are not guarded: whichever completes last is held.
                   if (_rewardedAd && _rewardedAd != ad) _rewardedAd->destroy();
                   _rewardedAd = ad;
                   // Handlers belong to the ad object, so each newly loaded ad has to be given its
                   // own set.
                   RegisterVideoAdEventHandlers(*ad);
               }));
}

void AdmobAdManager::RegisterVideoAdEventHandlers(FullScreenAd& ad) {
    ad.onPaid = whileAlive([](const AdValue& v) {
        Log::info("Rewarded ad paid " + std::to_string(v.value) + " " + v.currencyCode + ".");
    });
    ad.onImpression = whileAlive([] { Log::info("Rewarded ad recorded an impression."); });
    ad.onClicked = whileAlive([] { Log::info("Rewarded ad was clicked."); });
    ad.onOpened = whileAlive([] { Log::info("Rewarded ad full screen content opened."); });
    // Closing undoes the clock change made by showVideoAd, then LoadRewardedAd discards the used
    // ad and requests the next one. No reward is given here; that happens only in the callback
    // passed to show().
    ad.onClosed = whileAlive([this] {
        restoreTimeScale();
        wentToBackground = false;
        Log::info("Rewarded ad full screen content closed.");
        LoadRewardedAd();
    });
    // An ad that fails to open needs the same cleanup as a closed one, or the game would keep the
    // clock that showVideoAd left behind.
    ad.onFailedToShow = whileAlive([this](const AdError& error) {
        restoreTimeScale();
        wentToBackground = false;
        Log::error("Rewarded ad failed to open full screen content with error : " + error.text());
        LoadRewardedAd();
    });
}

void AdmobAdManager::ShowRewardedVideoAd() {
    if (stopShowingAds || !wantToShowVideoAd) return;
    if (!adsAllowed()) return;
    startSequence("showVideoAd", showVideoAd());
}

Sequence AdmobAdManager::showVideoAd() {
    // The scale must be saved before freezeClock, so that restoreTimeScale brings back the game's
    // own value and not the frozen one.
    saveTimeScale();
    if (showLoadingAdsPanel) {
        freezeClock();
        // The pause runs with the clock frozen, so it is counted by waitReal and not by wait.
        co_await waitReal(2);
    }
    // Readiness is tested after the pause because the ad can be loaded, replaced or dropped during
    // those two seconds.
    if (_rewardedAd && _rewardedAd->canShowAd()) {
        // A rewarded showing restores the time scale here and again in onClosed, so
        // restoreTimeScale has to tolerate repeated calls.
        _rewardedAd->show(whileAlive([this](const AdReward& reward) {
            gotReward();
            restoreTimeScale();
            Log::info("Rewarded ad rewarded the user. Type: " + reward.type +
                      ", amount: " + number(reward.amount) + ".");
        }));
    } else {
        // Nothing was shown, so none of the ad's own callbacks will follow; the sequence itself
        // has to report the end and the failure.
        adClosed();
        failToLoadAd();
    }
}

// --- rewarded interstitial ---

void AdmobAdManager::LoadRewardedInterstitialAd() {
    if (!wantToShowRewardedInterstitialAd) return;
    if (!adsAllowed()) return;
    if (RewardeInterstitialAdID.empty() || ShowTestAds)
        RewardeInterstitialAdID = AdsSdk::testUnitId(AdFormat::RewardedInterstitial);
    // One request at a time, and a usable ad is kept. The loaded flag is tested as well as the
    // pointer because a reward or a close clears the flag while the used ad is still held, which
    // lets the next load replace it.
    if (isLoadingRewardedINtersitialAd ||
        (isLoadedRewardedIntersitialAd && _rewardedInterstitialAd &&
         _rewardedInterstitialAd->canShowAd()))
        return;
    isLoadedRewardedIntersitialAd = false;
    if (_rewardedInterstitialAd) {
        _rewardedInterstitialAd->destroy();
        _rewardedInterstitialAd.reset();
    }
    // Set before the request goes out, so that a second call made while it is pending returns at
    // the guard above.
    isLoadingRewardedINtersitialAd = true;
    Log::info("Loading the rewarded interstitial ad.");
    AdRequest request;
    request.keywords.push_back("bus-driving-game");
    sdk().load(
        AdFormat::RewardedInterstitial, RewardeInterstitialAdID, request,
        whileAlive([this](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            // Both outcomes clear the loading flag; if one left it set, the guard would turn away
            // later loads.
            if (ad && !error) {
                Log::info("Rewarded interstitial ad loaded with response : " + ad->responseInfo());
                isLoadingRewardedINtersitialAd = false;
                isLoadedRewardedIntersitialAd = true;
                _rewardedInterstitialAd = ad;
                RegisterRewardedInterstitialEventHandlers(*ad);
            } else {
                Log::error("rewarded interstitial ad failed to load an ad with error : " +
                           (error ? error->text() : std::string()));
                isLoadingRewardedINtersitialAd = false;
                isLoadedRewardedIntersitialAd = false;
            }
        }));
}

void AdmobAdManager::RegisterRewardedInterstitialEventHandlers(FullScreenAd& ad) {
    ad.onPaid = whileAlive([this](const AdValue& v) {
        wentToBackground = false;
        Log::info("Rewarded interstitial ad paid " + std::to_string(v.value) + " " +
                  v.currencyCode + ".");
    });
    // The clock comes back as soon as the impression is recorded, whereas the rewarded ad waits
    // for its reward, close or failure.
    ad.onImpression = whileAlive([this] {
        restoreTimeScale();
        wentToBackground = false;
        Log::info("Rewarded interstitial ad recorded an impression.");
    });
    ad.onClicked = whileAlive([] { Log::info("Rewarded interstitial ad was clicked."); });
    ad.onOpened = whileAlive([this] {
        wentToBackground = false;
        Log::info("Rewarded interstitial ad full screen content opened.");
    });
    // Unlike the rewarded ad, closing requests no replacement. Clearing the flag only lets the
    // next call to LoadRewardedInterstitialAd past its guard.
    ad.onClosed = whileAlive([this] {
        restoreTimeScale();
        wentToBackground = false;
        Log::info("Rewarded interstitial ad full screen content closed.");
        isLoadedRewardedIntersitialAd = false;
    });
    ad.onFailedToShow = whileAlive([this](const AdError& error) {
        restoreTimeScale();
        wentToBackground = false;
        isLoadingRewardedINtersitialAd = false;
        Log::error("Rewarded interstitial ad failed to open full screen content with error : " +
                   error.text());
    });
}

void AdmobAdManager::ShowRewardedInterstitialAd() {
    if (stopShowingAds) return;
    if (!adsAllowed()) return;
    startSequence("rewardedIntersitial", rewardedIntersitial());
}

Sequence AdmobAdManager::rewardedIntersitial() {
    saveTimeScale();
    if (showLoadingAdsPanel) {
        freezeClock();
        co_await waitReal(2);
    }
    if (_rewardedInterstitialAd && _rewardedInterstitialAd->canShowAd()) {
        _rewardedInterstitialAd->show(whileAlive([this](const AdReward& reward) {
            Log::info("Rewarded interstitial ad rewarded the user. Type: " + reward.type +
                      ", amount: " + number(reward.amount) + ".");
            isLoadedRewardedIntersitialAd = false;
            gotReward();
            restoreTimeScale();
        }));
    } else {
        // The retry delay doubles with each failed show and is capped: a counter of 1 gives 2, 3
        // gives 8, and 6 or more gives 64.
        ++retryAttemptRewarded;
        adClosed();
        failToLoadAd();
        // The load is named by a string, so renaming the method means changing this text too.
        invoke("LoadRewardedInterstitialAd", std::pow(2.0, std::min(6, retryAttemptRewarded)));
    }
}

void AdmobAdManager::Show_RewardedVideoAd_RewardedIntersitialAd() {
    // The rewarded ad is preferred when both are ready. When neither is, the call does nothing: no
    // sequence starts and failToLoadAd is not called.
    if (_rewardedAd && _rewardedAd->canShowAd())
        ShowRewardedVideoAd();
    else if (_rewardedInterstitialAd && _rewardedInterstitialAd->canShowAd())
        ShowRewardedInterstitialAd();
}

void AdmobAdManager::gotReward() {
    if (gamePlay* gp = gamePlay::gameInstance.get()) {
        gp->Skip();
    } else {
        Log::info("reward granted with no level running: nothing to skip", "ads");
    }
}

}  // namespace wf
