// AdsSdk: requests answered on the SDK thread after their latency, full-screen ads that play for
// their length, banners that show themselves once loaded.
#include "platform/ads/ads_sdk.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace wf {

// What an ad object keeps of its SDK: the SDK may go first (an engine torn down while the game
// still holds ads), and then the ad simply does nothing.
struct AdsLink {
    // Cleared by ~AdsSdk, so even a link that some ad has locked at that moment no longer leads to
    // the SDK.
    AdsSdk* sdk = nullptr;
};

namespace {
// An expired link and a cleared one both give null, so callers have a single case to test.
AdsSdk* sdkOf(const std::weak_ptr<AdsLink>& w) {
    auto l = w.lock();
    return l ? l->sdk : nullptr;
}
}  // namespace

const char* adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::AppOpen:
            return "appopen";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewardedinterstitial";
    }
    return "?";
}

std::string AdError::text() const {
    return "Code: " + std::to_string(code) + ", Message: " + message;
}

AdSize AdSize::banner() {
    return {320, 50};
}
AdSize AdSize::mediumRectangle() {
    return {300, 250};
}
AdSize AdSize::smartBanner() {
    return {AdsSdk::kCanvasWidth, 50};
}
AdSize AdSize::anchoredAdaptive(int width) {
    width = std::clamp(width, 1, AdsSdk::kCanvasWidth);
    // Height is 15% of the width, held to 50..90: width 320 gives 48, raised to 50; 400 gives 60;
    // 1280 gives 192, lowered to 90.
    return {width, std::clamp(int(std::lround(width * 0.15)), 50, 90)};
}

// --- FullScreenAd ---

void FullScreenAd::show(std::function<void(const AdReward&)> onReward) {
    // With the SDK gone nothing happens at all, not even onFailedToShow.
    if (AdsSdk* sdk = sdkOf(sdk_)) sdk->showAd(*this, std::move(onReward));
}

void FullScreenAd::destroy() {
    // Only marks the ad: one that is on screen stays there until it closes, while event() drops
    // whatever it would still have raised. Clearing the reward callback also releases what it
    // captured.
    destroyed_ = true;
    onReward_ = nullptr;
}

std::string FullScreenAd::responseInfo() const {
    return "{ Response ID: " + responseId_ +
           ", Adapter: simulated, Format: " + adFormatName(format_) + " }";
}

// --- BannerView ---

AdRect BannerView::rect() const {
    // The origin is the top left corner with y growing downwards: a 320 x 50 banner at Bottom sits
    // at x (1280 - 320) / 2 = 480, y 720 - 50 = 670.
    float w = float(size_.width), h = float(size_.height);
    float W = float(AdsSdk::kCanvasWidth), H = float(AdsSdk::kCanvasHeight);
    switch (position_) {
        case AdPosition::Top:
            return {(W - w) / 2, 0, w, h};
        case AdPosition::Bottom:
            return {(W - w) / 2, H - h, w, h};
        case AdPosition::TopLeft:
            return {0, 0, w, h};
        case AdPosition::TopRight:
            return {W - w, 0, w, h};
        case AdPosition::BottomLeft:
            return {0, H - h, w, h};
        case AdPosition::BottomRight:
            return {W - w, H - h, w, h};
        case AdPosition::Center:
            return {(W - w) / 2, (H - h) / 2, w, h};
    }
    return {};
}

void BannerView::load(const AdRequest&) {
    if (destroyed_) return;
    if (AdsSdk* sdk = sdkOf(sdk_)) sdk->loadBanner(*this);
}

void BannerView::destroy() {
    // An answer still on its way finds this flag and is dropped, so the view cannot become loaded
    // again.
    destroyed_ = true;
    loaded_ = false;
}

// --- AdsSdk ---

AdsSdk& AdsSdk::of(Engine& e) {
    if (auto* s = e.module<AdsSdk>()) return *s;
    return e.addModule(std::make_unique<AdsSdk>(e));
}

AdsSdk::AdsSdk(Engine& e)
    : engine_(e),
      link_(std::make_shared<AdsLink>(AdsLink{this})),
      thread_(std::make_unique<SdkThread>()) {}

AdsSdk::~AdsSdk() {
    // Jobs capture this object and use rng_ and served_, so the thread has to stop while those
    // members still exist. Only then is the link cleared for ads that outlive the SDK.
    thread_.reset();  // no job runs past here
    link_->sdk = nullptr;
}

std::string AdsSdk::testUnitId(AdFormat f) {
    return std::string("sim-test/") + adFormatName(f);
}

void AdsSdk::setSeed(std::uint64_t seed) {
    // The generator belongs to the SDK thread, so the seed is handed over as a job instead of
    // being written from here.
    thread_->submit([this, seed] { rng_.seed(seed); });
}

void AdsSdk::later(double delay, std::function<void()> job) {
    // The delay counts from now_, the time stored by the last frameEnd, and a negative one becomes
    // zero. Even a job without delay waits in the list until frameEnd submits it.
    pending_.push_back({now_ + secondsToTicks(std::max(0.0, delay)), std::move(job)});
}

AdsSdk::Outcome AdsSdk::decide(const AdsConfig& c) {
    Outcome o;
    switch (c.fill) {
        case AdsFill::Always:
            o.filled = true;
            break;
        case AdsFill::Never:
            o.error = {3, "No fill."};
            break;
        case AdsFill::Fail:
            o.error = {2, "Network error."};
            break;
        case AdsFill::Rate:
            // The draw lies in [0, 1), so a rate of 1 fills every request and 0 fills none. The
            // other modes draw nothing and leave the random sequence where it was.
            o.filled = std::uniform_real_distribution<double>(0, 1)(rng_) < c.fillRate;
            if (!o.filled) o.error = {3, "No fill."};
            break;
    }
    // Numbers filled requests only, banners and full-screen ads in one series: "sim-1", "sim-2"
    // and so on.
    if (o.filled) o.responseId = "sim-" + std::to_string(++served_);
    return o;
}

void AdsSdk::initialize(std::function<void()> done) {
    later(config_.initLatency, [this, done = std::move(done)] {
        // The flag is set on the main thread, where initialized() is read, and before `done`, so
        // the callback already sees it true.
        thread_->toMain([this, done] {
            initialized_ = true;
            if (done) done();
        });
    });
}

void AdsSdk::load(AdFormat format, const std::string& unitId, const AdRequest&, LoadDone done) {
    ++requests_[format];
    // A copy taken at the request: later config changes do not affect answers under way, and the
    // SDK thread does not read the config the main thread may be editing.
    AdsConfig c = config_;
    later(c.latency, [this, c, format, unitId, done = std::move(done)] {
        Outcome o = decide(c);
        thread_->toMain([this, o, format, unitId, done] {
            if (!o.filled) {
                if (done) done(nullptr, o.error);
                return;
            }
            // The SDK keeps no reference of its own, so an ad that `done` does not store is freed
            // straight away.
            auto ad = std::make_shared<FullScreenAd>();
            ad->sdk_ = link_;
            ad->format_ = format;
            ad->unitId_ = unitId;
            ad->responseId_ = o.responseId;
            if (done) done(ad, std::nullopt);
        });
    });
}

std::shared_ptr<BannerView> AdsSdk::createBanner(const std::string& unitId, AdSize size,
                                                 AdPosition position) {
    auto v = std::make_shared<BannerView>();
    v->sdk_ = link_;
    v->unitId_ = unitId;
    v->size_ = size;
    v->position_ = position;
    // Prunes released and destroyed views whenever a new one is made; the rest keep their creation
    // order, which visibleBanners relies on.
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) {
        auto b = w.lock();
        return !b || b->destroyed();
    });
    // Held weakly: the caller owns the view, and letting go of it takes the banner off the screen.
    banners_.push_back(v);
    return v;
}

void AdsSdk::loadBanner(BannerView& view) {
    ++requests_[AdFormat::Banner];
    // Load twice and the serials are 1 and 2; the answer to the first finds 2 in the view and is
    // ignored. The view also stays invisible from here until the new answer arrives.
    int serial = ++view.loadSerial_;
    view.loaded_ = false;
    std::weak_ptr<BannerView> weak = view.weak_from_this();
    AdsConfig c = config_;
    later(c.latency, [this, c, weak, serial] {
        Outcome o = decide(c);
        thread_->toMain([o, weak, serial] {
            auto v = weak.lock();
            if (!v || v->destroyed_ || v->loadSerial_ != serial) return;
            v->loaded_ = o.filled;
            if (o.filled) {
                if (v->onLoaded) v->onLoaded();
            } else if (v->onFailedToLoad) {
                v->onFailedToLoad(o.error);
            }
        });
    });
}

void AdsSdk::event(const std::shared_ptr<FullScreenAd>& ad, std::function<void(FullScreenAd&)> fn) {
    // The event does not keep the ad alive, so the game must hold on to it to hear about it,
    // onClosed included. The destroyed check happens at delivery, so destroy() called in one
    // handler also silences events already queued.
    std::weak_ptr<FullScreenAd> weak = ad;
    thread_->submit([this, weak, fn = std::move(fn)] {
        thread_->toMain([weak, fn] {
            auto a = weak.lock();
            if (a && !a->destroyed_) fn(*a);
        });
    });
}

void AdsSdk::showAd(FullScreenAd& ad, std::function<void(const AdReward&)> onReward) {
    // Requires an ad owned by a shared_ptr, as load() makes them.
    auto self = ad.shared_from_this();
    std::optional<AdError> err;
    // The first reason that applies is reported, so a used ad gives code 2 even while another is
    // showing. A refused ad is not marked as shown: after code 3 or 0 it can be tried again.
    if (ad.destroyed_)
        err = AdError{1, "The ad has been destroyed."};
    else if (ad.shown_)
        err = AdError{2, "The ad has already been shown."};
    else if (showing_)
        err = AdError{3, "Another full-screen ad is showing."};
    else if (config_.showFails)
        err = AdError{0, "Internal error."};
    if (err) {
        event(self, [e = *err](FullScreenAd& a) {
            if (a.onFailedToShow) a.onFailedToShow(e);
        });
        return;
    }
    ad.shown_ = true;
    ad.onReward_ = std::move(onReward);
    ++shows_;
    // Holds the ad strongly until it closes, even if the game lets go of it. The length is copied
    // here, so changing adLength affects only later shows.
    showing_ = Live{self, Showing{ad.format_, ad.unitId_, 0, config_.adLength, false}};
    Log::info(std::string("showing full-screen ad: ") + adFormatName(ad.format_) + " (" +
                  ad.unitId_ + ")",
              "ads");
    event(self, [](FullScreenAd& a) {
        if (a.onOpened) a.onOpened();
    });
    event(self, [](FullScreenAd& a) {
        if (a.onImpression) a.onImpression();
    });
    event(self, [](FullScreenAd& a) {
        // The value is in millionths, so 1500 means 0.0015 USD.
        if (a.onPaid) a.onPaid(AdValue{1500, "USD"});
    });
}

std::optional<AdsSdk::Showing> AdsSdk::showing() const {
    if (!showing_) return std::nullopt;
    return showing_->state;
}

void AdsSdk::closeShowing() {
    // Does not check the playing time; adsLayerTap does that before it calls here.
    close(true);
}

void AdsSdk::clickShowing() {
    if (!showing_) return;
    Log::info(std::string("full-screen ad clicked: ") + adFormatName(showing_->ad->format_), "ads");
    event(showing_->ad, [](FullScreenAd& a) {
        if (a.onClicked) a.onClicked();
    });
}

void AdsSdk::close(bool byPlayer) {
    if (!showing_) return;
    // Keeps the ad alive past the reset, since showing_ may hold the last reference and the log
    // and the event still need it. With showing_ already empty, an onClosed handler can show the
    // next ad.
    auto ad = showing_->ad;
    showing_.reset();
    Log::info(std::string("the ") + adFormatName(ad->format_) + " ad closed" +
                  (byPlayer ? " by the player" : ""),
              "ads");
    event(ad, [](FullScreenAd& a) {
        if (a.onClosed) a.onClosed();
    });
}

std::vector<std::shared_ptr<BannerView>> AdsSdk::visibleBanners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (auto& w : banners_)
        if (auto b = w.lock(); b && b->visible()) out.push_back(b);
    return out;
}

void AdsSdk::clickBanner(BannerView& view) {
    Log::info("banner clicked (" + view.unitId_ + ")", "ads");
}

int AdsSdk::requests(AdFormat f) const {
    // Looks up without inserting, so a format not yet requested reads as 0.
    auto it = requests_.find(f);
    return it == requests_.end() ? 0 : it->second;
}

void AdsSdk::frameEnd() {
    // Refreshed first, because the due check below and every delay started before the next
    // frameEnd are measured against it.
    now_ = engine_.clock().realTicks();

    if (showing_) {
        Live& s = *showing_;
        s.state.elapsed += engine_.clock().realDeltaTime();
        bool rewardedFormat =
            s.ad->format_ == AdFormat::Rewarded || s.ad->format_ == AdFormat::RewardedInterstitial;
        // The flag makes the grant happen once, however many frames the ad stays open after its
        // end. It comes before the automatic close so that the reward is raised ahead of onClosed.
        if (rewardedFormat && !s.state.rewarded && s.state.elapsed >= s.state.length) {
            s.state.rewarded = true;
            event(s.ad, [](FullScreenAd& a) {
                if (a.onReward_) a.onReward_(AdReward{"Reward", 1});
            });
        }
        // Must remain the last use of `s`: close() empties showing_, which `s` refers to.
        if (config_.autoClose && s.state.elapsed >= s.state.length) close(false);
    }

    // Due requests go to the SDK thread in the order they were made.
    submitDue(*thread_, pending_, now_);

    // Waits for the SDK thread, so answers to the jobs just submitted are delivered in this same
    // frame. Without lockstep they arrive in whichever frame finds them ready.
    if (lockstep_) thread_->sync();
    thread_->deliver();
}

}  // namespace wf
