// GameSettings: the settings panel's choices beyond the menu's two volume sliders (voice volume,
// subtitles, text size, quality, fullscreen, window size, control type), each saved at once and
// applied again at the next start by applySaved.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

class GameSettings : public Behaviour {
  public:
    static constexpr const char* kTypeName = "GameSettings";

    Ref<Slider> voice;  // 0..1, the voices' part of the mix
    // The buttons' labels, each showing the current choice; any may be left out.
    Ref<Text> subtitlesText, textSizeText, qualityText, fullscreenText, windowSizeText, controlText;

    static void describe(Describe<GameSettings>& d);

    void VoiceControl();
    void Subtitles();    // on / off
    void TextSize();     // 100 %, 125 %, 150 %, round
    void Quality();      // the next quality level, round
    void Fullscreen();   // on / off
    void WindowSize();   // the next of kWindowSizes, round
    void ControlType();  // touch buttons / steering wheel

    // Every saved setting onto the engine: the mix, the device's quality, window and text size,
    // the vehicles' control type. A value out of its range is left out with one log line.
    static void applySaved(Engine& e);

    struct Size {
        int w, h;
    };
    static constexpr Size kWindowSizes[] = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}};
    static constexpr int kTextSizes[] = {100, 125, 150};

    void start() override;

  private:
    void refresh();
};

}  // namespace wf
