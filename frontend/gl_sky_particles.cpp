// Sky and particles: the sky dome by sky name, drawn last onto what the world left uncovered,
// and the rain and snow around the eye.
#include <algorithm>
#include <cmath>

#include "frontend/gl_internal.h"
#include "platform/core/engine.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_world.h"
#include "platform/render/weather.h"

namespace wf {
namespace gl {

Sky skyFor(const std::string& name) {
    auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
    if (has("night")) return {{0.02f, 0.03f, 0.10f}, {0.10f, 0.12f, 0.22f}, {0.05f, 0.05f, 0.07f}};
    if (has("dusk") || has("evening") || has("sunset"))
        return {{0.22f, 0.25f, 0.50f}, {0.95f, 0.55f, 0.30f}, {0.30f, 0.22f, 0.20f}};
    // Rain is a low slate ceiling; snow a bright pearl one, lighter at the horizon.
    if (has("rain") || has("storm"))
        return {{0.30f, 0.33f, 0.38f}, {0.52f, 0.55f, 0.59f}, {0.27f, 0.28f, 0.30f}};
    if (has("snow")) return {{0.66f, 0.70f, 0.76f}, {0.88f, 0.89f, 0.91f}, {0.74f, 0.75f, 0.78f}};
    if (has("overcast") || has("cloud"))
        return {{0.45f, 0.48f, 0.52f}, {0.68f, 0.70f, 0.72f}, {0.35f, 0.36f, 0.37f}};
    return {{0.25f, 0.48f, 0.86f}, {0.72f, 0.84f, 0.96f}, {0.42f, 0.45f, 0.42f}};
}

namespace {

// Rings of the sky dome, in degrees of elevation: dense near the horizon where the gradient
// bends, so straight interpolation between rings reads as the curve.
constexpr float kSkyRings[] = {-90, -30, -12, -5, -2, 0, 2, 5, 9, 14, 20, 28, 38, 50, 64, 78, 90};
constexpr int kSkySectors = 24;

}  // namespace

}  // namespace gl

void GlRenderer::Impl::buildSky(const Sky& sky, float rotationDeg) {
    // A faint brightening of the horizon towards the sun's bearing, so the sky's rotation shows.
    float sunBearing = glm::radians(rotationDeg) + 2.5f;
    std::vector<WorldVertex> v;
    auto colorAt = [&](float elevDeg, float bearing) {
        float y = std::sin(glm::radians(elevDeg));
        glm::vec3 c = y >= 0 ? glm::mix(sky.horizon, sky.zenith, std::pow(y, 0.6f))
                             : glm::mix(sky.horizon, sky.ground, std::min(-y * 4.0f, 1.0f));
        float toSun = 0.5f + 0.5f * std::cos(bearing - sunBearing);
        float nearHorizon = std::max(0.0f, 1.0f - std::abs(y) * 3.0f);
        return glm::min(c * (1.0f + 0.12f * toSun * toSun * nearHorizon), glm::vec3(1));
    };
    auto point = [&](int ring, int sector) {
        float e = glm::radians(kSkyRings[ring]);
        float a = 2 * float(M_PI) * float(sector) / float(kSkySectors);
        glm::vec3 p{std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
        return WorldVertex{p, {0, 0, 0}, glm::vec4(colorAt(kSkyRings[ring], a), 0)};
    };
    int rings = int(std::size(kSkyRings));
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < kSkySectors; ++s) {
            WorldVertex a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1),
                        d = point(r + 1, s);
            v.insert(v.end(), {a, b, c, a, c, d});
        }
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(WorldVertex)), v.data(),
                 GL_STATIC_DRAW);
    worldLayout();
    glBindVertexArray(0);
    skyCount = GLsizei(v.size());
}

void GlRenderer::prepareSky(Engine& engine, Frame& f) {
    Impl& m = *impl_;
    f.sky = skyFor(f.look->skybox);
    f.fogColor = {f.look->fogColor.r, f.look->fogColor.g, f.look->fogColor.b};
    // Fog at night is lit by the night: whatever colour the scene gives it, it reads dark.
    if (f.look->dark()) f.fogColor = f.fogColor * glm::vec3(0.10f, 0.11f, 0.16f);
    if (f.look->fog) f.sky.horizon = glm::mix(f.sky.horizon, f.fogColor, 0.7f);
    // A lightning flash lights the clouds too.
    SceneLighting sl = sceneLighting(engine);
    glm::vec3 flash =
        glm::min(glm::vec3{sl.ambientAdd.r, sl.ambientAdd.g, sl.ambientAdd.b}, glm::vec3(1));
    if (flash != glm::vec3(0)) {
        f.sky.zenith = glm::min(f.sky.zenith + flash * 0.6f, glm::vec3(1));
        f.sky.horizon = glm::min(f.sky.horizon + flash * 0.5f, glm::vec3(1));
    }
    // Built unturned and turned as it is drawn: a sky that turns with the clock is not built
    // again every frame.
    if (f.look->skybox != m.skyKey || f.sky.horizon != m.skyHorizon) {
        m.buildSky(f.sky, 0);
        m.skyKey = f.look->skybox;
        m.skyHorizon = f.sky.horizon;
    }
    m.skyTurn = glm::rotate(glm::mat4(1), glm::radians(f.look->skyRotation), glm::vec3(0, 1, 0));
}

void GlRenderer::drawSky(const View& v, RenderStats& stats) {
    Impl& m = *impl_;
    glUseProgram(m.sky);
    glm::mat4 viewRotProj = v.proj * glm::mat4(glm::mat3(v.view)) * m.skyTurn;
    glUniformMatrix4fv(m.uViewRotProj, 1, GL_FALSE, glm::value_ptr(viewRotProj));
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, m.skyCount);
    ++stats.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

bool GlRenderer::Impl::initWeather(std::string& error) {
    weather = program(kWeatherVS, kWeatherFS, error);
    if (!weather) return false;
    {
        WeatherUniforms& u = uWeather;
        GLuint p = weather;
        u.viewProj = glGetUniformLocation(p, "uViewProj");
        u.eye = glGetUniformLocation(p, "uEye");
        u.area = glGetUniformLocation(p, "uArea");
        u.time = glGetUniformLocation(p, "uTime");
        u.speed = glGetUniformLocation(p, "uSpeed");
        u.streak = glGetUniformLocation(p, "uStreak");
        u.snow = glGetUniformLocation(p, "uSnow");
        u.color = glGetUniformLocation(p, "uColor");
    }
    // One buffer of seeds serves every weather: a scene uses the first n of them.
    {
        std::vector<glm::vec4> seeds;
        seeds.reserve(size_t(kMaxParticles) * 2);
        uint32_t state = 0x9e3779b9u;
        auto next = [&] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return float(state >> 8) / float(1u << 24);
        };
        for (int i = 0; i < kMaxParticles; ++i) {
            glm::vec3 p{next(), next(), next()};
            seeds.push_back({p, 0});
            seeds.push_back({p, 1});
        }
        glGenVertexArrays(1, &weatherVao);
        glGenBuffers(1, &weatherVbo);
        glBindVertexArray(weatherVao);
        glBindBuffer(GL_ARRAY_BUFFER, weatherVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(seeds.size() * sizeof(glm::vec4)), seeds.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
        glBindVertexArray(0);
        weatherSeeds = kMaxParticles;
    }
    return true;
}

void GlRenderer::drawWeather(Engine& engine, const View& v) {
    // Every shown weather draws: far and near snow layers, rain on the bus and snow elsewhere.
    stats_.particlesDrawn = 0;
    const RenderWorld* world = RenderWorld::find(engine);
    if (!world) return;
    for (const WeatherParticles* wp : world->weathers()) drawParticles(engine, v, *wp);
}

void GlRenderer::drawParticles(Engine& engine, const View& v, const WeatherParticles& weather) {
    Impl& m = *impl_;
    const WeatherParticles* wp = &weather;
    glm::vec3 area{std::clamp(wp->area.x, 1.0f, 500.0f), std::clamp(wp->area.y, 1.0f, 200.0f),
                   std::clamp(wp->area.z, 1.0f, 500.0f)};
    float speed = wp->fallSpeed();
    // As many in the air as fall through in the time one takes to cross the box.
    float live = (std::isfinite(wp->rate) ? std::max(wp->rate, 0.0f) : 0.0f) * area.y / speed;
    int n = std::min(int(live * particleShare_), int(m.weatherSeeds));
    if (n <= 0) return;
    bool snow = wp->snow();
    glUseProgram(m.weather);
    const Impl::WeatherUniforms& u = m.uWeather;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
    glUniform3fv(u.eye, 1, glm::value_ptr(v.eye));
    glUniform3fv(u.area, 1, glm::value_ptr(area));
    // Wrapped so the float keeps its precision in long sessions; a whole number of crossings.
    double period = double(area.y) / double(speed) * 1000.0;
    glUniform1f(u.time, float(std::fmod(engine.clock().time(), period)));
    glUniform1f(u.speed, speed);
    glUniform1f(u.streak, snow ? 0.0f : 0.5f);
    glUniform1f(u.snow, snow ? 1.0f : 0.0f);
    if (snow)
        glUniform4f(u.color, 0.96f, 0.97f, 1.0f, 0.9f);
    else
        glUniform4f(u.color, 0.72f, 0.76f, 0.84f, 0.55f);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m.weatherVao);
    if (snow) {
        glEnable(GL_PROGRAM_POINT_SIZE);
        glBindBuffer(GL_ARRAY_BUFFER, m.weatherVbo);
        // Every other vertex: the seeds come in pairs for the streaks of rain.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4), nullptr);
        glDrawArrays(GL_POINTS, 0, n);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
        glDisable(GL_PROGRAM_POINT_SIZE);
    } else {
        glDrawArrays(GL_LINES, 0, n * 2);
    }
    ++stats_.drawCalls;
    stats_.particlesDrawn += n;
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace wf
