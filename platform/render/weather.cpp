// WeatherParticles: checks its fields once, so a typo in content says so.
#include "platform/render/weather.h"

#include "platform/core/log.h"
#include "platform/render/render_world.h"

namespace wf {

void WeatherParticles::awake() {
    if (kind != "rain" && kind != "snow") {
        Log::warn("WeatherParticles kind '" + kind + "' is neither rain nor snow; it rains",
                  "render");
        kind = "rain";
    }
}

void WeatherParticles::onEnable() {
    RenderWorld::of(engine()).add(this);
}
void WeatherParticles::onDisable() {
    RenderWorld::of(engine()).remove(this);
}

}  // namespace wf
