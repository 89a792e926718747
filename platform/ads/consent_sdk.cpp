// ConsentSdk: the update and the form, answered on the SDK thread after their latency.
#include "platform/ads/consent_sdk.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/store/pref_store.h"

namespace wf {

// Simulates a consent provider whose replies arrive late: requests wait in a queue until their
// latency has passed, cross the worker thread, and return to the main thread as callbacks. The end
// of the frame drives this, sending due jobs to the worker and then running what has come back. A
// stored answer outranks the flags set by the update, so status and ad permission follow it even
// before an update has run. The form counts as showing for as long as its callback is held.
std::string FormError::text() const {
    return "Code: " + std::to_string(code) + ", Message: " + message;
}

ConsentSdk& ConsentSdk::of(Engine& e) {
    if (auto* s = e.module<ConsentSdk>()) return *s;
    return e.addModule(std::make_unique<ConsentSdk>(e));
}

ConsentSdk::ConsentSdk(Engine& e) : engine_(e), thread_(std::make_unique<SdkThread>()) {}

ConsentSdk::~ConsentSdk() {
    thread_.reset();
}

void ConsentSdk::later(double delay, std::function<void()> job) {
    // The delay counts from now_, which only frameEnd refreshes, so it starts at the last frame
    // end and not at the moment of the call.
    pending_.push_back({now_ + secondsToTicks(std::max(0.0, delay)), std::move(job)});
}

std::optional<int> ConsentSdk::storedChoice() const {
    // Read from the store each time (an in-memory lookup), so a changed or deleted answer counts.
    PrefStore& p = engine_.prefs();
    if (!p.has(kChoiceKey)) return std::nullopt;
    return p.getInt(kChoiceKey, 0) != 0 ? 1 : 0;
}

void ConsentSdk::requestConsentInfoUpdate(const ConsentRequestParameters&, Done done) {
    // Settings are copied at the call, so a change to the config during the latency does not alter
    // a request already made.
    bool fails = config_.updateFails;
    bool required = config_.formRequired;
    later(config_.latency, [this, fails, required, done = std::move(done)] {
        thread_->toMain([this, fails, required, done] {
            // A failed update leaves both flags alone, so the result of an earlier successful one
            // still counts.
            if (fails) {
                if (done) done(FormError{2, "Error making the consent information request."});
                return;
            }
            updated_ = true;
            required_ = required;
            if (done) done(std::nullopt);
        });
    });
}

void ConsentSdk::loadAndShowConsentFormIfRequired(Done done) {
    if (status() != ConsentStatus::Required) {
        // Even with nothing to show, the reply goes through the worker, so done never runs inside
        // this call.
        thread_->submit([this, done = std::move(done)] {
            thread_->toMain([done] {
                if (done) done(std::nullopt);
            });
        });
        return;
    }
    bool fails = config_.formFails;
    later(config_.latency, [this, fails, done = std::move(done)] {
        thread_->toMain([this, fails, done] {
            if (fails) {
                if (done) done(FormError{1, "The consent form could not be loaded."});
                return;
            }
            // An empty callback is replaced by one that does nothing, because a non-empty
            // formDone_ is what marks the form as open and lets answerForm proceed.
            formDone_ = done ? done : [](std::optional<FormError>) {};
            Log::info("consent form shown", "ads");
            if (config_.answer != ConsentAnswer::Wait)
                answerForm(config_.answer == ConsentAnswer::Consent);
        });
    });
}

ConsentStatus ConsentSdk::status() const {
    if (storedChoice()) return ConsentStatus::Obtained;
    if (!updated_) return ConsentStatus::Unknown;
    return required_ ? ConsentStatus::Required : ConsentStatus::NotRequired;
}

bool ConsentSdk::canRequestAds() const {
    if (auto c = storedChoice()) return *c == 1;
    return updated_ && !required_;
}

void ConsentSdk::answerForm(bool consent) {
    if (!formDone_) return;
    engine_.prefs().setInt(kChoiceKey, consent ? 1 : 0);
    Log::info(consent ? "consent given" : "consent declined", "ads");
    Done done = std::move(formDone_);
    // Cleared before the callback is queued, so the form stops showing at once and a second tap is
    // ignored.
    formDone_ = nullptr;
    thread_->submit([this, done] { thread_->toMain([done] { done(std::nullopt); }); });
}

void ConsentSdk::forget() {
    engine_.prefs().deleteKey(kChoiceKey);
    updated_ = false;
}

void ConsentSdk::frameEnd() {
    now_ = engine_.clock().realTicks();
    submitDue(*thread_, pending_, now_);
    // In lockstep the worker finishes this frame's due jobs first, so their callbacks are
    // delivered in this same frame.
    if (lockstep_) thread_->sync();
    thread_->deliver();
}

}  // namespace wf
