// SkyboxManager: applies the weather chosen in the menu when a level starts (sky, fog, the sun,
// the weather objects on the chase camera and on the driven bus) and turns the sky every frame.
#pragma once

#include <string>

#include "game/level/game_play.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class SkyboxManager : public Behaviour {
  public:
    static constexpr const char* kTypeName = "SkyboxManager";

    float scrollSpeed = 0.1f;                       // degrees of sky turn per second of game time
    Ref<gamePlay> game;                             // gives directionlight, rccCamera and players
    std::string rainSkyMat, daySkyMat, snowSkyMat;  // sky material names
    std::string defaultSkybox;  // the sky right after the start's weather, taken at start

    // The light fog every level starts with, and the rain's (colours 0..255).
    static constexpr float kLightFogDensity = 0.0008f, kRainFogDensity = 0.004f;
    static constexpr Color kLightFog{219 / 255.f, 216 / 255.f, 216 / 255.f, 1};
    static constexpr Color kRainFog{90 / 255.f, 115 / 255.f, 140 / 255.f, 1};

    // --- handlers ---
    void snowGameBtn();  // SetSnowSky when the menu chose snow
    void rainGameBtn();  // SetrainSky when the menu chose rain
    void sunGameBtn();   // SetDaySky when the menu chose sun
    void SetSnowSky();
    void SetrainSky();
    void SetDaySky();
    void RestoreDefaultSky();

    void start() override;
    void update() override;

    static void describe(Describe<SkyboxManager>& d);

  private:
    void turnSky();
    void setFog(float density, Color color);
    // Child `index` of `parent`; a missing one ends the weather operation like any missing
    // content.
    SceneObject& child(SceneObject& parent, int index, const char* field);
    SceneObject& cameraObject(int i);
    SceneObject& busObject();
};

}  // namespace wf
