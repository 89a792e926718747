// ScriptRunner: the simulated ads and consent SDKs.
#include <algorithm>
#include <sstream>

#include "app/script_args.h"
#include "app/script_runner.h"
#include "platform/ads/ads_sdk.h"
#include "platform/ads/consent_sdk.h"
#include "platform/core/engine.h"

namespace wf {

// Registers `ads` and `consent`. Both handlers read args[1] without a size check, so the minimum
// of one argument has to hold. Settings are written into the SDK's config, close, tap and forget
// call the SDK directly, and expect compares what it shows now. The returned text is the error,
// empty when the line succeeded.
void ScriptRunner::addSdkCommands() {
    addCommand("ads", 1, 3, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        AdsSdk& sdk = AdsSdk::of(r.engine());
        AdsConfig& c = sdk.config();
        const std::string& what = l.args[1];
        // Reads the one value after the setting word into `out`; a missing value, an extra one or
        // a negative one gives the error text. Callers must test that text before they use `out`.
        auto number = [&](double& out) -> std::string {
            if (l.args.size() != 3 || !toDouble(l.args[2], out) || out < 0)
                return "'ads " + what + "' wants a number of 0 or more";
            return "";
        };
        double v = 0;
        if (what == "fill" || what == "nofill" || what == "fail") {
            c.fill = what == "fill"     ? AdsFill::Always
                     : what == "nofill" ? AdsFill::Never
                                        : AdsFill::Fail;
        } else if (what == "rate") {
            if (auto e = number(v); !e.empty() || v > 1) return "'ads rate' wants a share 0..1";
            // The mode and the share are set together, since a share alone would leave an earlier
            // fill or nofill in force. Those words in turn leave fillRate as it was.
            c.fill = AdsFill::Rate;
            c.fillRate = v;
        } else if (what == "latency" || what == "length") {
            if (auto e = number(v); !e.empty()) return e;
            (what == "latency" ? c.latency : c.adLength) = v;
        } else if (what == "showfail") {
            if (l.args.size() != 3 || (l.args[2] != "on" && l.args[2] != "off"))
                return "'ads showfail' wants on or off";
            c.showFails = l.args[2] == "on";
        } else if (what == "close") {
            if (!sdk.fullScreenShowing()) return "no full-screen ad is showing";
            sdk.closeShowing();
        } else if (what == "expect" && l.args.size() == 3) {
            std::string want = l.args[2], got = "none";
            if (auto s = sdk.showing()) got = adFormatName(s->format);
            if (want == "banners" || want.starts_with("banners=")) {
                // Indexed by the banner position's numeric value, so the order here must follow
                // that enum.
                static const char* names[] = {"top",        "bottom",      "topleft", "topright",
                                              "bottomleft", "bottomright", "center"};
                std::vector<std::string> on;
                for (auto& b : sdk.visibleBanners()) on.push_back(names[int(b->position())]);
                std::sort(on.begin(), on.end());
                got.clear();
                // The sorted names are joined so that the order in which banners were shown
                // doesn't matter. Two banners at the top read as "top,top", so a script has to
                // list both.
                for (auto& n : on) got += (got.empty() ? "" : ",") + n;
                if (got.empty()) got = "none";
                // Plain "banners" means none on screen. Otherwise the 8 characters of "banners="
                // come off and the list is sorted like the other side: "banners=top,bottom"
                // becomes "bottom,top".
                want = want == "banners" ? "none" : want.substr(8);
                std::vector<std::string> parts;
                std::stringstream ss(want);
                for (std::string p; std::getline(ss, p, ',');) parts.push_back(p);
                std::sort(parts.begin(), parts.end());
                want.clear();
                for (auto& p : parts) want += (want.empty() ? "" : ",") + p;
                return got == want ? "" : "banners on screen: " + got + ", not " + want;
            }
            return got == want ? "" : "full-screen ad: " + got + ", not " + want;
        } else {
            return "wants fill|nofill|fail, rate P, latency S, length S, showfail on|off, close, "
                   "expect KIND|none|banners=LIST";
        }
        return "";
    });
    addCommand("consent", 1, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        ConsentSdk& sdk = ConsentSdk::of(r.engine());
        ConsentConfig& c = sdk.config();
        const std::string& what = l.args[1];
        // A missing argument becomes empty text, which fails the comparisons below and ends in the
        // usage message; `forget` is the one word that wants it so.
        std::string arg = l.args.size() > 2 ? l.args[2] : "";
        if (what == "region" && (arg == "required" || arg == "notrequired")) {
            c.formRequired = arg == "required";
        } else if (what == "answer" && (arg == "consent" || arg == "decline" || arg == "wait")) {
            c.answer = arg == "consent"   ? ConsentAnswer::Consent
                       : arg == "decline" ? ConsentAnswer::Decline
                                          : ConsentAnswer::Wait;
        } else if (what == "fail" && (arg == "update" || arg == "form" || arg == "none")) {
            // Both flags are written each time, so at most one failure is on: "fail form" also
            // clears an earlier "fail update", and "none" clears both.
            c.updateFails = arg == "update";
            c.formFails = arg == "form";
        } else if (what == "tap" && (arg == "consent" || arg == "decline")) {
            if (!sdk.formShowing()) return "the consent form is not showing";
            sdk.answerForm(arg == "consent");
        } else if (what == "forget" && arg.empty()) {
            sdk.forget();
        } else if (what == "expect" && (arg == "form" || arg == "noform")) {
            if (sdk.formShowing() != (arg == "form"))
                return std::string("the consent form is ") + (sdk.formShowing() ? "" : "not ") +
                       "showing";
        } else {
            return "wants region required|notrequired, answer consent|decline|wait, fail "
                   "update|form|none, tap consent|decline, forget, expect form|noform";
        }
        return "";
    });
}

}  // namespace wf
