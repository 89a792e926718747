// The settings panel: every choice is saved, shown on its button and back after a restart.
#include "game/menu/game_settings.h"

#include "game/level/saved_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/vehicle/vehicle_controls.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

// Drives a GameSettings panel through its own handlers and checks what they leave in the button
// texts, the device, the audio mix and the pref store. The helper restart builds a new engine on
// the store that MenuWorld keeps, so a choice seen after a second start has travelled through the
// saved keys and not through the old engine. The first test changes the choices and reads them
// back; the second steps past the last option of a list and then plants values in the store that
// no button offers.
const LocalTime kBase = testing::at("2026-03-10T12:00:00");

std::string settingsScene() {
    std::string texts;
    // Each name becomes a child of S with a bare Text; the leading comma lets the pieces follow
    // the Voice slider in the children list.
    for (const char* n : {"Subs", "TextSize", "Quality", "Full", "Window", "Control"})
        texts += std::string(R"(, {"name": ")") + n + R"(", "components": [{"type": "Text"}]})";
    return R"([{"name": "S", "components": [{"type": "GameSettings", "voice": "/S/Voice",
        "subtitlesText": "/S/Subs", "textSizeText": "/S/TextSize", "qualityText": "/S/Quality",
        "fullscreenText": "/S/Full", "windowSizeText": "/S/Window", "controlText": "/S/Control"}],
      "children": [{"name": "Voice", "components": [{"type": "Slider", "value": 1}]})" +
           texts + "]}]";
}

// A restart as the app makes it: a fresh engine on the same store, the saved settings applied
// before the first scene.
void restart(testing::MenuWorld& w) {
    // MenuWorld calls this hook after it has attached the store and before it loads the scene, so
    // applySaved can read the keys while no panel exists yet.
    w.start(settingsScene(), kBase, [](Engine& e) { GameSettings::applySaved(e); });
}

TEST(GameSettings, EveryChoiceIsSavedShownAndBackAfterARestart) {
    testing::MenuWorld w;
    restart(w);
    // This points into the first engine's scene, which the restart below destroys, so the later
    // checks fetch the component again.
    auto* s = &w.get<GameSettings>();
    EXPECT_EQ(w.comp<Text>("/S/Subs").text, "Subtitles: On");
    EXPECT_EQ(w.comp<Text>("/S/Full").text, "Fullscreen: Off");
    EXPECT_EQ(w.comp<Text>("/S/Control").text, "Controls: Buttons");

    // The slider moves first because VoiceControl takes no argument and has to find the new volume
    // in it.
    s->voice->value = 0.3f;
    s->VoiceControl();
    s->Subtitles();
    s->TextSize();
    s->Quality();
    s->Quality();
    s->Fullscreen();
    // With no size saved, the first press gives 1600 x 900, the entry after 1280 in the list.
    s->WindowSize();
    s->ControlType();
    EXPECT_EQ(w.comp<Text>("/S/Subs").text, "Subtitles: Off");
    EXPECT_EQ(w.comp<Text>("/S/TextSize").text, "Text size: 125%");
    EXPECT_EQ(w.comp<Text>("/S/Quality").text, "Quality: 1");
    EXPECT_EQ(w.comp<Text>("/S/Full").text, "Fullscreen: On");
    EXPECT_EQ(w.comp<Text>("/S/Window").text, "Window: 1600 x 900");
    EXPECT_EQ(w.comp<Text>("/S/Control").text, "Controls: Steering wheel");

    restart(w);
    Engine& e = *w.engine;
    EXPECT_FLOAT_EQ(Audio::of(e).channelVolume(AudioChannel::Voice), 0.3f);
    EXPECT_FLOAT_EQ(w.get<GameSettings>().voice->value, 0.3f);
    // The fallback 1 differs from the expected 0, so a key that was never written would fail here.
    EXPECT_EQ(w.prefs().getInt(keys::Subtitles, 1), 0);
    EXPECT_FLOAT_EQ(e.device().textScale(), 1.25f);
    EXPECT_EQ(e.device().qualityLevel(), 1);
    EXPECT_TRUE(e.device().fullscreen());
    EXPECT_EQ(e.device().windowWidth(), 1600);
    EXPECT_EQ(e.device().windowHeight(), 900);
    EXPECT_EQ(VehicleControls::preferredMode(e), Vehicle::ControlMode::SteeringWheel);
    EXPECT_EQ(w.comp<Text>("/S/Window").text, "Window: 1600 x 900");
}

TEST(GameSettings, ChoicesGoRoundAndSavedNonsenseIsLeftOut) {
    testing::MenuWorld w;
    restart(w);
    auto& s = w.get<GameSettings>();
    // From 100 % the three presses give 125, 150 and 100 again.
    for (int i = 0; i < 3; ++i) s.TextSize();
    EXPECT_FLOAT_EQ(w.engine->device().textScale(), 1.0f) << "150 % goes back to 100 %";
    for (int i = 0; i < 4; ++i) s.WindowSize();  // 1600, 1920, 2560, 1280
    EXPECT_EQ(w.engine->device().windowWidth(), 1280) << "the largest goes back to the first";

    // These values go straight into the store, so that the next restart meets them when it applies
    // the saved settings.
    w.prefs().setInt(keys::Quality, 99);
    w.prefs().setInt(keys::TextSize, 5);
    w.prefs().setInt(keys::WindowWidth, 100000);
    LogCapture log;
    restart(w);
    EXPECT_NE(w.engine->device().qualityLevel(), 99);
    EXPECT_FLOAT_EQ(w.engine->device().textScale(), 1.0f);
    // A width of 0 means that no size was set on the new device: the bad width is dropped, not cut
    // to the largest one, and the 1280 chosen earlier went with the old engine.
    EXPECT_EQ(w.engine->device().windowWidth(), 0);
    EXPECT_TRUE(log.contains("saved setting Quality = 99")) << log.dump();
}

}  // namespace
}  // namespace wf
