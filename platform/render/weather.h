// WeatherParticles: rain or snow falling around whoever looks at the scene. Only the look of it:
// the frontend draws the particles in a box of `area` metres around the camera, so the weather
// is everywhere the player drives without filling the world with drops.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class WeatherParticles : public Component {
  public:
    static constexpr const char* kTypeName = "WeatherParticles";
    std::string kind = "rain";  // rain | snow
    float rate = 2000;          // particles falling through the area per second
    Vec3 area{40, 20, 40};      // metres, centred on the camera
    static void describe(Describe<WeatherParticles>& d) {
        d.field("kind", &WeatherParticles::kind).field("rate", &WeatherParticles::rate);
        d.field("area", &WeatherParticles::area);
    }
    bool snow() const { return kind == "snow"; }
    // Metres per second downwards: drops fall fast, flakes drift.
    float fallSpeed() const { return snow() ? 1.3f : 11.0f; }
    void awake() override;
    void onEnable() override;
    void onDisable() override;
};

}  // namespace wf
