// AdsSdk: the simulated mobile ads SDK: initialise, full-screen formats (interstitial, app-open,
// rewarded, rewarded interstitial) loaded by unit id and shown over the window, banners in
// fixed places, and the events those formats raise.
//
// Answers come from the SDK's own thread, after a configurable latency of real time, and are
// handed to the main thread at the end of the frame (frameEnd) before any game code sees them.
// In lockstep (the default, headless) that hand-over waits for the SDK thread, so a scenario
// takes the same frames on every machine; the window turns lockstep off.
//
// Fill is configurable: every request filled, none ("No fill."), every request failing
// ("Network error."), or a seeded share of them filled. A shown full-screen ad plays for
// `adLength` seconds of real time; headless it then closes by itself, in the window the player
// closes it. A rewarded format grants its reward when it has played to the end.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/sdk_thread.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace wf {

enum class AdFormat { Banner, Interstitial, AppOpen, Rewarded, RewardedInterstitial };
const char* adFormatName(AdFormat f);  // "banner", "interstitial", "appopen", ...

struct AdError {
    int code = 0;
    std::string message;
    std::string text() const;  // "Code: 3, Message: No fill."
};

struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdValue {
    long long value = 0;  // in millionths of the currency unit
    std::string currencyCode;
};

struct AdReward {
    std::string type;
    double amount = 0;
};

// Sizes are in canvas units (the 1280x720 reference canvas the UI is laid out on).
struct AdSize {
    int width = 0;
    int height = 0;
    static AdSize banner();                     // 320 x 50
    static AdSize mediumRectangle();            // 300 x 250
    static AdSize smartBanner();                // full width; 50 high on a 720-high screen
    static AdSize anchoredAdaptive(int width);  // landscape: height grows with width, 50..90
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdRect {
    float x = 0, y = 0, w = 0, h = 0;
};

enum class AdsFill { Always, Never, Fail, Rate };

struct AdsConfig {
    AdsFill fill = AdsFill::Always;
    double fillRate = 1.0;     // with AdsFill::Rate: the share of requests filled (seeded)
    double initLatency = 0.1;  // s of real time until initialise completes
    double latency = 0.5;      // s of real time from a request to its answer
    bool showFails = false;    // every show fails ("Internal error.")
    double adLength = 5;       // s a full-screen ad plays before it can be closed
    bool autoClose = true;     // closes itself after adLength; off in the window
};

class AdsSdk;
struct AdsLink;

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    // Loaded, not yet shown, not destroyed.
    bool canShowAd() const { return !shown_ && !destroyed_; }
    // Covers the window with the ad; `onReward` (rewarded formats) runs when it has played out.
    // A destroyed, used or blocked ad raises onFailedToShow instead.
    void show(std::function<void(const AdReward&)> onReward = {});
    // No event of this ad is delivered afterwards.
    void destroy();
    bool destroyed() const { return destroyed_; }
    std::string responseInfo() const;

    // Events, on the main thread.
    std::function<void()> onOpened, onClosed, onImpression, onClicked;
    std::function<void(const AdError&)> onFailedToShow;
    std::function<void(const AdValue&)> onPaid;

  private:
    friend class AdsSdk;
    std::weak_ptr<AdsLink> sdk_;
    AdFormat format_ = AdFormat::Interstitial;
    std::string unitId_;
    std::string responseId_;
    bool shown_ = false;
    bool destroyed_ = false;
    std::function<void(const AdReward&)> onReward_;
};

class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    AdRect rect() const;  // where it sits on the canvas

    // Requests an ad for the view; once it has loaded it shows by itself unless hidden.
    void load(const AdRequest& request);
    void show() { hidden_ = false; }
    void hide() { hidden_ = true; }
    void destroy();
    bool loaded() const { return loaded_; }
    bool visible() const { return loaded_ && !hidden_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }

    // Events, on the main thread.
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;

  private:
    friend class AdsSdk;
    std::weak_ptr<AdsLink> sdk_;
    std::string unitId_;
    AdSize size_;
    AdPosition position_ = AdPosition::Top;
    int loadSerial_ = 0;  // a newer load makes an older answer stale
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

class AdsSdk : public EngineModule {
  public:
    static AdsSdk& of(Engine& e);  // created on first use
    explicit AdsSdk(Engine& e);
    ~AdsSdk() override;

    static constexpr int kCanvasWidth = 1280, kCanvasHeight = 720;
    // The published test unit id of each format: they always fill in a real SDK; here they are
    // simply ids.
    static std::string testUnitId(AdFormat f);

    AdsConfig& config() { return config_; }
    void setSeed(std::uint64_t seed);
    void setLockstep(bool on) { lockstep_ = on; }

    void initialize(std::function<void()> done);
    bool initialized() const { return initialized_; }

    using LoadDone = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;
    void load(AdFormat format, const std::string& unitId, const AdRequest& request, LoadDone done);
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                             AdPosition position);

    // --- what covers the window (the frontend draws it) ---
    struct Showing {
        AdFormat format;
        std::string unitId;
        double elapsed = 0;  // s of real time
        double length = 0;
        bool rewarded = false;  // the reward has been granted
    };
    std::optional<Showing> showing() const;
    bool fullScreenShowing() const { return showing_.has_value(); }
    // The player's close button; closing a rewarded ad before its end forfeits the reward.
    void closeShowing();
    void clickShowing();  // a tap on the ad itself: its clicked event
    // Banners on screen now, in creation order.
    std::vector<std::shared_ptr<BannerView>> visibleBanners() const;
    void clickBanner(BannerView& view);  // a tap on a banner: logged, nothing else

    // --- for tests and the inspector ---
    int requests(AdFormat f) const;  // load requests made so far
    int shows() const { return shows_; }
    SdkThread& thread() { return *thread_; }

    void frameEnd() override;

  private:
    friend class FullScreenAd;
    friend class BannerView;
    using Pending = DelayedJob;
    struct Live {
        std::shared_ptr<FullScreenAd> ad;
        Showing state;
    };
    struct Outcome {
        bool filled = false;
        AdError error;
        std::string responseId;
    };
    // Runs `job` on the SDK thread after `delay` s of real time.
    void later(double delay, std::function<void()> job);
    Outcome decide(const AdsConfig& c);  // SDK thread only
    // Raises an event of `ad` on the main thread by way of the SDK thread.
    void event(const std::shared_ptr<FullScreenAd>& ad, std::function<void(FullScreenAd&)> fn);
    void showAd(FullScreenAd& ad, std::function<void(const AdReward&)> onReward);
    void loadBanner(BannerView& view);
    void close(bool byPlayer);

    Engine& engine_;
    AdsConfig config_;
    bool lockstep_ = true;
    bool initialized_ = false;
    Ticks now_ = 0;
    std::vector<Pending> pending_;
    std::map<AdFormat, int> requests_;
    int shows_ = 0;
    std::optional<Live> showing_;
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::shared_ptr<AdsLink> link_;
    std::mt19937_64 rng_{1};             // SDK thread only
    long long served_ = 0;               // SDK thread only
    std::unique_ptr<SdkThread> thread_;  // last: stopped first, before what its jobs use
};

}  // namespace wf
