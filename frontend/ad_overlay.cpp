// The ads layer drawn with ImGui's foreground list, scaled from the 1280x720 canvas.
#include "frontend/ad_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/ads_layer.h"
#include "platform/ads/ads_sdk.h"
#include "platform/ads/consent_sdk.h"
#include "platform/core/engine.h"
#include "platform/ui/ui_focus.h"

namespace wf {

namespace {

// Draws simulated ads, and the consent question, on top of the finished frame, and prints the ads
// state as ImGui text for debugging. drawAdOverlay builds one Canvas per call, which holds the
// scale from canvas units to window pixels, and hands it to the banner, full-screen and consent
// painters. These work in canvas units throughout, and Canvas converts at the moment of drawing.
// The painters only read the ads and consent state; the inspector can also close the ad being
// shown. Both entry points need an ImGui frame in progress.
struct Canvas {
    ImDrawList* dl;
    float sx, sy;
    ImVec2 p(float x, float y) const { return {x * sx, y * sy}; }
    // Positions stretch separately in x and y, but a corner radius is one number and follows the
    // height scale alone.
    void rect(const UiRect& r, ImU32 fill, float round = 0) const {
        dl->AddRectFilled(p(r.x, r.y), p(r.x + r.w, r.y + r.h), fill, round * sy);
    }
    void frame(const UiRect& r, ImU32 col, float thick, float round = 0) const {
        dl->AddRect(p(r.x, r.y), p(r.x + r.w, r.y + r.h), col, round * sy, 0, thick * sy);
    }
    // Text of `size` canvas pixels; align 0 left, 0.5 centre, 1 right, within the width w.
    void text(float x, float y, float w, float size, ImU32 col, const std::string& s,
              float align = 0.5f) const {
        // Glyph size follows the height scale, so letters keep their proportions when the window's
        // aspect ratio differs from the canvas. The text is therefore measured in window pixels
        // and compared with the scaled width. With w * sx = 300 and text 100 wide, align 0.5
        // starts it 100 pixels in. Text wider than w is not cut: centred, it spills equally on
        // both sides.
        ImFont* f = ImGui::GetFont();
        float px = size * sy;
        ImVec2 ext = f->CalcTextSizeA(px, FLT_MAX, 0, s.c_str());
        float left = x * sx + (w * sx - ext.x) * align;
        dl->AddText(f, px, ImVec2(left, y * sy), col, s.c_str());
    }
    void wrapped(const UiRect& r, float size, ImU32 col, const std::string& s) const {
        // Only the width limits the text. r.h is not used, so a longer message runs on below the
        // rectangle.
        dl->AddText(ImGui::GetFont(), size * sy, p(r.x, r.y), col, s.c_str(), nullptr, r.w * sx);
    }
    // The small yellow "Ad" mark every ad carries.
    void adMark(float x, float y, float h) const {
        rect({x, y, h * 1.5f, h}, IM_COL32(255, 204, 0, 255), 3);
        text(x, y + h * 0.12f, h * 1.5f, h * 0.75f, IM_COL32(20, 20, 20, 255), "Ad");
    }
};

const char* formatTitle(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "Interstitial ad";
        case AdFormat::AppOpen:
            return "Welcome back: app-open ad";
        case AdFormat::Rewarded:
            return "Rewarded ad";
        case AdFormat::RewardedInterstitial:
            return "Rewarded interstitial ad";
        case AdFormat::Banner:
            // Banners have no full-screen title, so they leave the switch and share the plain
            // fallback below it.
            break;
    }
    return "Ad";
}

void drawBanner(const Canvas& c, const BannerView& b, int index) {
    static const ImU32 tints[] = {IM_COL32(232, 240, 255, 255), IM_COL32(236, 255, 236, 255),
                                  IM_COL32(255, 244, 228, 255)};
    AdRect r = b.rect();
    UiRect u{r.x, r.y, r.w, r.h};
    // The tint goes by position among the visible banners, so a banner can change colour when an
    // earlier one disappears.
    c.rect(u, tints[index % 3]);
    c.frame(u, IM_COL32(120, 130, 150, 255), 2);
    // The mark and text shrink with low banners and stop growing at 22. A banner 50 high gets a
    // mark of 20 and a first line of 18, which starts 8.8 below the top; the second line, 13.5
    // high, starts at 25.9, just under the middle.
    float mark = std::min(22.0f, r.h * 0.4f);
    c.adMark(r.x + 4, r.y + 4, mark);
    float big = std::min(22.0f, r.h * 0.36f);
    c.text(r.x, r.y + r.h * 0.5f - big * 0.9f, r.w, big, IM_COL32(30, 40, 70, 255),
           "Simulated test ad");
    c.text(r.x, r.y + r.h * 0.5f + big * 0.05f, r.w, big * 0.75f, IM_COL32(80, 90, 110, 255),
           std::to_string(int(r.w)) + " x " + std::to_string(int(r.h)) + "  " + b.unitId());
}

void drawFullScreen(const Canvas& c, const AdsSdk::Showing& s) {
    // Painted back to front: the nearly opaque backdrop first, then the card, then what lies on
    // it.
    c.rect({0, 0, kUiCanvasWidth, kUiCanvasHeight}, IM_COL32(8, 10, 16, 245));
    UiRect card = AdsLayout::card();
    c.rect(card, IM_COL32(250, 250, 252, 255), 14);
    c.adMark(card.x + 24, card.y + 22, 40);
    bool rewardedFormat =
        s.format == AdFormat::Rewarded || s.format == AdFormat::RewardedInterstitial;
    c.text(card.x, card.y + 140, card.w, 48, IM_COL32(25, 30, 50, 255), formatTitle(s.format));
    c.text(card.x, card.y + 210, card.w, 26, IM_COL32(90, 96, 120, 255),
           "A simulated advertisement (" + s.unitId + ")");
    // A picture-like block so the card reads as an ad, not a dialog.
    UiRect art{card.x + 200, card.y + 270, card.w - 400, 180};
    c.rect(art, IM_COL32(45, 108, 223, 255), 10);
    c.text(art.x, art.y + 60, art.w, 40, IM_COL32(255, 255, 255, 255), "Your brand here");

    // Clamped so that an ad running past its length counts as finished, which switches the button
    // from countdown to close.
    double left = std::max(0.0, s.length - s.elapsed);
    UiRect close = AdsLayout::closeButton();
    if (left > 0) {
        // Rounded up so the countdown never reads 0 while time is left: 4.2 seconds shows 5, and
        // 0.3 shows 1.
        int secs = int(std::ceil(left));
        std::string what = rewardedFormat ? "Reward in " : "Close in ";
        c.rect(close, IM_COL32(220, 222, 230, 255), 28);
        c.text(close.x, close.y + 14, close.w, 26, IM_COL32(60, 64, 80, 255),
               what + std::to_string(secs) + " s");
    } else {
        c.rect(close, IM_COL32(30, 34, 48, 255), 28);
        c.text(close.x, close.y + 12, close.w, 30, IM_COL32(255, 255, 255, 255), "Close  X");
    }
    if (rewardedFormat) {
        // The wording follows the rewarded flag, not the time left, so it claims a reward only
        // once the flag is set.
        std::string status = s.rewarded ? "Reward granted: the intro is skipped"
                                        : "Watch to the end to skip the intro";
        c.text(card.x, card.y + card.h - 90, card.w, 28,
               s.rewarded ? IM_COL32(20, 140, 60, 255) : IM_COL32(90, 96, 120, 255), status);
    }
    // Progress along the bottom of the card.
    float share = s.length > 0 ? float(std::min(1.0, s.elapsed / s.length)) : 1.0f;
    c.rect({card.x + 40, card.y + card.h - 36, card.w - 80, 10}, IM_COL32(215, 218, 228, 255), 5);
    c.rect({card.x + 40, card.y + card.h - 36, (card.w - 80) * share, 10},
           IM_COL32(255, 204, 0, 255), 5);
}

void drawConsent(const Canvas& c, UiFocus& focus) {
    c.rect({0, 0, kUiCanvasWidth, kUiCanvasHeight}, IM_COL32(0, 0, 0, 150));
    UiRect d = AdsLayout::consentDialog();
    c.rect(d, IM_COL32(252, 252, 254, 255), 16);
    c.text(d.x, d.y + 34, d.w, 40, IM_COL32(25, 30, 50, 255), "Your privacy");
    c.wrapped({d.x + 50, d.y + 110, d.w - 100, 200}, 24, IM_COL32(60, 66, 90, 255),
              "Wayfare shows ads. With your consent, our ad partners may use data from this "
              "device to choose them. Without it, no ads are requested at all. Your choice is "
              "kept on this device.");
    UiRect yes = AdsLayout::consentYes(), no = AdsLayout::consentNo();
    c.rect(no, IM_COL32(225, 228, 236, 255), 12);
    c.text(no.x, no.y + 20, no.w, 28, IM_COL32(40, 44, 60, 255), "Do not consent");
    c.rect(yes, IM_COL32(45, 108, 223, 255), 12);
    c.text(yes.x, yes.y + 20, yes.w, 28, IM_COL32(255, 255, 255, 255), "Consent");
    // The keyboard's and the pad's answer, ringed as the game's own focus is.
    if (focus.ringShown()) {
        UiRect f = focus.consentFocusYes() ? yes : no;
        // Two rings, dark outside and yellow inside, so the focus stands out on both the pale and
        // the blue button. The yellow one is drawn second and covers the dark one where they
        // overlap.
        c.frame({f.x - 6, f.y - 6, f.w + 12, f.h + 12}, IM_COL32(10, 10, 14, 255), 3, 16);
        c.frame({f.x - 4, f.y - 4, f.w + 8, f.h + 8}, IM_COL32(255, 212, 59, 255), 3, 14);
    }
}

}  // namespace

void drawAdsInspector(Engine& engine) {
    AdsSdk& ads = AdsSdk::of(engine);
    ConsentSdk& consent = ConsentSdk::of(engine);
    // Both tables are indexed by the enum's integer value, so their order must match the enums,
    // and a new enumerator needs an entry here or the lookup reads past the end.
    static const char* fills[] = {"always", "never", "fail", "rate"};
    static const char* statuses[] = {"unknown", "not required", "required", "obtained"};
    ImGui::Text("fill %s, latency %.2f s, ad length %.1f s, %s", fills[int(ads.config().fill)],
                ads.config().latency, ads.config().adLength,
                ads.initialized() ? "initialised" : "not initialised");
    ImGui::Text(
        "requests: banner %d, interstitial %d, app-open %d, rewarded %d, rewarded "
        "interstitial %d; %d shown",
        ads.requests(AdFormat::Banner), ads.requests(AdFormat::Interstitial),
        ads.requests(AdFormat::AppOpen), ads.requests(AdFormat::Rewarded),
        ads.requests(AdFormat::RewardedInterstitial), ads.shows());
    ImGui::Text("consent: %s, ads may%s be requested", statuses[int(consent.status())],
                consent.canRequestAds() ? "" : " not");
    if (auto s = ads.showing()) {
        ImGui::Text("showing: %s (%s), %.1f of %.1f s", adFormatName(s->format), s->unitId.c_str(),
                    s->elapsed, s->length);
        // The button comes last in the block, so nothing reads s after the ad is closed.
        if (ImGui::SmallButton("close the ad")) ads.closeShowing();
    }
    for (auto& b : ads.visibleBanners()) {
        AdRect r = b->rect();
        ImGui::BulletText("banner %s at %.0f,%.0f %.0fx%.0f", b->unitId().c_str(), double(r.x),
                          double(r.y), double(r.w), double(r.h));
    }
}

void drawAdOverlay(Engine& engine, int width, int height) {
    // The foreground list is drawn over every ImGui window. A 1920x1080 window gives a scale of
    // 1.5 on both axes.
    Canvas c{ImGui::GetForegroundDrawList(), float(width) / kUiCanvasWidth,
             float(height) / kUiCanvasHeight};
    // Without an ads module the pointer is null and this layer is skipped.
    if (auto* ads = engine.module<AdsSdk>()) {
        int i = 0;
        for (auto& b : ads->visibleBanners()) drawBanner(c, *b, i++);
        if (auto s = ads->showing()) drawFullScreen(c, *s);
    }
    // Drawn last so the consent question covers any banner or full-screen ad.
    if (auto* consent = engine.module<ConsentSdk>(); consent && consent->formShowing())
        drawConsent(c, UiFocus::of(engine));
}

}  // namespace wf
