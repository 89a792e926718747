// ConsentSdk: the simulated consent SDK: a consent-information update, a consent form where the
// player's region requires one, and whether ads may be requested.
//
// The region decides whether a form is required. The player's answer is kept in the store
// ("consent.choice": 1 consented, 0 declined), so a later run asks no more and knows at once
// whether ads may be requested. Headless, the form is answered by `config().answer`; in the
// window it waits for the player's tap on the dialog. Callbacks arrive on the SDK's own thread
// and are handed to the main thread at the end of the frame, as with AdsSdk.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/sdk_thread.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace wf {

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

struct FormError {
    int code = 0;
    std::string message;
    std::string text() const;  // "Code: 1, Message: ..."
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
enum class ConsentAnswer { Consent, Decline, Wait };  // Wait: the player answers on screen

struct ConsentConfig {
    bool formRequired = true;  // the player's region asks for a form
    bool updateFails = false;  // the information update answers with an error
    bool formFails = false;    // the form cannot be loaded
    ConsentAnswer answer = ConsentAnswer::Consent;
    double latency = 0.2;  // s of real time for the update and the form load
};

class ConsentSdk : public EngineModule {
  public:
    static ConsentSdk& of(Engine& e);  // created on first use
    explicit ConsentSdk(Engine& e);
    ~ConsentSdk() override;

    static constexpr const char* kChoiceKey = "consent.choice";

    ConsentConfig& config() { return config_; }
    void setLockstep(bool on) { lockstep_ = on; }

    using Done = std::function<void(std::optional<FormError>)>;
    void requestConsentInfoUpdate(const ConsentRequestParameters& params, Done done);
    // Shows the form when the status says one is required; `done` runs once it is dismissed, or
    // at once (on the SDK thread's way) when none is needed.
    void loadAndShowConsentFormIfRequired(Done done);

    ConsentStatus status() const;
    // The player consented, or no consent is required here; false until the SDK knows.
    bool canRequestAds() const;

    // --- the form on screen (the frontend draws it) ---
    bool formShowing() const { return formDone_ != nullptr; }
    void answerForm(bool consent);  // the dialog's buttons
    void forget();                  // the stored answer goes, as after a reinstall

  private:
    void later(double delay, std::function<void()> job);
    std::optional<int> storedChoice() const;

    Engine& engine_;
    ConsentConfig config_;
    bool lockstep_ = true;
    bool updated_ = false;
    bool required_ = false;
    Done formDone_;
    using Pending = DelayedJob;
    std::vector<Pending> pending_;
    Ticks now_ = 0;

  public:
    void frameEnd() override;

  private:
    std::unique_ptr<SdkThread> thread_;  // last: stopped first
};

}  // namespace wf
