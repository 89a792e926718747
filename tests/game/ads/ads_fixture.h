// A small world for the ad manager's tests: an engine with a manager on a kept-alive object,
// the simulated ads and consent SDKs, and frames counted in seconds of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "game/ads/ad_access.h"
#include "game/ads/admob_ad_manager.h"
#include "game/level/process_state.h"
#include "game/register.h"
#include "platform/ads/ads_sdk.h"
#include "platform/ads/consent_sdk.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/pref_store.h"

namespace wf::testing {

struct AdsWorld {
    std::unique_ptr<Engine> engine;
    AdmobAdManager* manager = nullptr;
    LogCapture log;

    AdsWorld() {
        registerGameComponents();
        resetProcessState();
        ads::resetForTests();
        engine = std::make_unique<Engine>();
    }
    ~AdsWorld() {
        engine.reset();
        ads::resetForTests();
    }

    AdsSdk& sdk() { return AdsSdk::of(*engine); }
    ConsentSdk& consent() { return ConsentSdk::of(*engine); }
    GameClock& clock() { return engine->clock(); }

    // Consent given on an earlier run, so the manager may start at once.
    void consentGiven() { engine->prefs().setInt(ConsentSdk::kChoiceKey, 1); }

    // The manager as a scene would set it up; `setup` runs before its first frame.
    AdmobAdManager& create(const std::function<void(AdmobAdManager&)>& setup = {}) {
        SceneObject& o = engine->createObject("AdManager");
        manager = &o.add<AdmobAdManager>();
        if (setup) setup(*manager);
        return *manager;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }
    void seconds(double s) { frames(int(std::llround(s * 60))); }
    // Initialised and the preloads answered (init 0.1 s, then loads of 0.5 s).
    void settle() { seconds(1); }

    int requests(AdFormat f) { return sdk().requests(f); }
    bool showing(AdFormat f) {
        auto s = sdk().showing();
        return s && s->format == f;
    }
};

}  // namespace wf::testing
