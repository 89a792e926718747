// The settings panel's choices, saved and reapplied.
#include "game/menu/game_settings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include "game/level/saved_keys.h"
#include "game/menu/controls_change.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/store/pref_store.h"
#include "platform/vehicle/vehicle_controls.h"

namespace wf {

// Moves each setting between the saved keys, the engine and the panel's labels. applySaved pushes
// stored values to the engine, while the handlers change a setting, save it and, for the buttons,
// call refresh to redraw the labels. Apart from subtitles, whose state is read from its key,
// labels show what the device and the vehicle controls report, so they also fit when nothing was
// saved.
void GameSettings::describe(Describe<GameSettings>& d) {
    d.field("voice", &GameSettings::voice)
        .field("subtitlesText", &GameSettings::subtitlesText)
        .field("textSizeText", &GameSettings::textSizeText)
        .field("qualityText", &GameSettings::qualityText)
        .field("fullscreenText", &GameSettings::fullscreenText)
        .field("windowSizeText", &GameSettings::windowSizeText)
        .field("controlText", &GameSettings::controlText);
    d.handler("VoiceControl", &GameSettings::VoiceControl)
        .handler("Subtitles", &GameSettings::Subtitles)
        .handler("TextSize", &GameSettings::TextSize)
        .handler("Quality", &GameSettings::Quality)
        .handler("Fullscreen", &GameSettings::Fullscreen)
        .handler("WindowSize", &GameSettings::WindowSize)
        .handler("ControlType", &GameSettings::ControlType);
}

namespace {

// A saved int, or nullopt (with one warning) when it is absent or outside lo..hi.
std::optional<int> savedInt(const PrefStore& prefs, const char* key, int lo, int hi) {
    if (!prefs.has(key)) return std::nullopt;
    // The fallback lies just below the range, so it can never pass for a real choice.
    int v = prefs.getInt(key, lo - 1);
    if (v < lo || v > hi) {
        Log::warn(std::string("saved setting ") + key + " = " + std::to_string(v) + " is outside " +
                      std::to_string(lo) + ".." + std::to_string(hi) + "; left as it is",
                  "settings");
        return std::nullopt;
    }
    return v;
}

}  // namespace

void GameSettings::applySaved(Engine& e) {
    PrefStore& prefs = e.prefs();
    Device& device = e.device();
    // Volumes are loaded by the audio side itself; the integer settings below go through savedInt,
    // and an absent or refused one leaves the engine's current value alone.
    Audio::of(e).loadVolumes(prefs);
    if (auto q = savedInt(prefs, keys::Quality, 0, Device::kQualityLevels - 1))
        device.setQualityLevel(*q);
    if (auto f = savedInt(prefs, keys::Fullscreen, 0, 1)) device.setFullscreen(*f == 1);
    auto w = savedInt(prefs, keys::WindowWidth, 320, 16384);
    auto h = savedInt(prefs, keys::WindowHeight, 240, 16384);
    // Width and height count only as a pair: if either is absent or out of range, the window keeps
    // its size rather than mixing a saved side with another.
    if (w && h) device.setWindowSize(*w, *h);
    // Saved as a percentage, so 125 becomes a scale of 1.25. The range is wider than the button's
    // steps: a saved 110 is kept, and the next press goes to 125.
    if (auto t = savedInt(prefs, keys::TextSize, 50, 200)) device.setTextScale(float(*t) / 100.0f);
    // Sets the preferred mode directly, since controlsChange::choose would also write the key
    // again and switch a vehicle being driven.
    if (auto c = savedInt(prefs, keys::MobileControl, 0, 1))
        VehicleControls::setPreferredMode(
            e, c == 1 ? Vehicle::ControlMode::SteeringWheel : Vehicle::ControlMode::TouchButtons);
}

void GameSettings::start() {
    if (voice) voice->value = Audio::of(engine()).channelVolume(AudioChannel::Voice);
    refresh();
}

void GameSettings::refresh() {
    PrefStore& prefs = engine().prefs();
    Device& device = engine().device();
    if (subtitlesText)
        subtitlesText->text =
            std::string("Subtitles: ") + (prefs.getInt(keys::Subtitles, 1) != 0 ? "On" : "Off");
    if (textSizeText)
        textSizeText->text =
            "Text size: " + std::to_string(int(std::lround(device.textScale() * 100))) + "%";
    if (qualityText) {
        // A negative level is shown as "Default" instead of a number.
        int q = device.qualityLevel();
        qualityText->text = "Quality: " + (q < 0 ? std::string("Default") : std::to_string(q));
    }
    if (fullscreenText)
        fullscreenText->text = std::string("Fullscreen: ") + (device.fullscreen() ? "On" : "Off");
    if (windowSizeText) {
        // A window width of 0 falls back to the screen's width; the height does the same on its
        // own.
        int w = device.windowWidth() ? device.windowWidth() : device.screenWidth();
        int h = device.windowHeight() ? device.windowHeight() : device.screenHeight();
        windowSizeText->text = "Window: " + std::to_string(w) + " x " + std::to_string(h);
    }
    if (controlText) {
        auto mode = VehicleControls::preferredMode(engine());
        // No preferred mode reads as "Buttons", which agrees with ControlType, where the first
        // press then picks the steering wheel.
        bool wheel = mode && *mode == Vehicle::ControlMode::SteeringWheel;
        controlText->text = std::string("Controls: ") + (wheel ? "Steering wheel" : "Buttons");
    }
}

void GameSettings::VoiceControl() {
    float v = voice->value;
    engine().prefs().setFloat(keys::Voice, v);
    Audio::of(engine()).setChannelVolume(AudioChannel::Voice, v);
}

void GameSettings::Subtitles() {
    PrefStore& prefs = engine().prefs();
    // The fallback of 1 must match the one in refresh: an absent key shows as "On", so the first
    // press saves 0.
    prefs.setInt(keys::Subtitles, prefs.getInt(keys::Subtitles, 1) != 0 ? 0 : 1);
    refresh();
}

void GameSettings::TextSize() {
    Device& device = engine().device();
    int now = int(std::lround(device.textScale() * 100));
    // Finds the first step strictly above the current size, which needs kTextSizes in ascending
    // order: 100 gives 125, while 150 finds none and wraps to 100.
    const int* next = std::upper_bound(std::begin(kTextSizes), std::end(kTextSizes), now);
    int pct = next == std::end(kTextSizes) ? kTextSizes[0] : *next;
    device.setTextScale(float(pct) / 100.0f);
    engine().prefs().setInt(keys::TextSize, pct);
    refresh();
}

void GameSettings::Quality() {
    Device& device = engine().device();
    // The remainder wraps the last level round to 0, and a level of -1 also moves to 0.
    int q = (device.qualityLevel() + 1) % Device::kQualityLevels;
    device.setQualityLevel(q);
    engine().prefs().setInt(keys::Quality, q);
    refresh();
}

void GameSettings::Fullscreen() {
    Device& device = engine().device();
    device.setFullscreen(!device.fullscreen());
    // Saves what the device reports after the call, not what was asked for, so the key and the
    // label agree.
    engine().prefs().setInt(keys::Fullscreen, device.fullscreen() ? 1 : 0);
    refresh();
}

void GameSettings::WindowSize() {
    Device& device = engine().device();
    // Only the width decides the step: 1366 leads to 1600 x 900, and 2560 wraps to 1280 x 720.
    // Like the text sizes, kWindowSizes must stay in ascending order.
    int w = device.windowWidth() ? device.windowWidth() : device.screenWidth();
    // The next size wider than the window now, or the first after the largest.
    const Size* next = std::find_if(std::begin(kWindowSizes), std::end(kWindowSizes),
                                    [w](const Size& s) { return s.w > w; });
    const Size& s = next == std::end(kWindowSizes) ? kWindowSizes[0] : *next;
    device.setWindowSize(s.w, s.h);
    PrefStore& prefs = engine().prefs();
    prefs.setInt(keys::WindowWidth, s.w);
    prefs.setInt(keys::WindowHeight, s.h);
    refresh();
}

void GameSettings::ControlType() {
    auto mode = VehicleControls::preferredMode(engine());
    if (mode && *mode == Vehicle::ControlMode::SteeringWheel)
        controlsChange::chooseTouch(engine());
    else
        controlsChange::chooseSteering(engine());
    // chooseTouch and chooseSteering have already saved the key and set the mode, so only the
    // labels are left to update.
    refresh();
}

}  // namespace wf
