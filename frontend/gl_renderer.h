// GlRenderer: draws the 3D world of the live scene (Renderer shapes and glTF models, lit by the
// sun, the sky and at night the lamps, shadowed and fogged, under a sky gradient) through the
// active camera, and panel cameras into their panels' textures.
#pragma once

#include <algorithm>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "frontend/screen_cover.h"

namespace wf {

class Engine;
class SceneObject;
class Camera;
class WeatherParticles;

// What a camera with a target panel drew this frame: a GL texture for the panel's rect, its
// rows bottom-up as GL keeps them.
struct PanelView {
    const SceneObject* panel = nullptr;
    unsigned texture = 0;
    bool mirror = false;  // shown flipped left to right
};

struct RenderStats {
    int instancesDrawn = 0;
    int instancesCulled = 0;
    int drawCalls = 0;
    int chunksDrawn = 0;  // patches of merged fixed geometry
    int chunksCulled = 0;
    int mergedObjects = 0;     // renderers drawn from the merged patches
    int particlesDrawn = 0;    // rain drops or snow flakes
    int shadowsDrawn = 0;      // casters drawn into the sun's shadow map
    int lamps = 0;             // point and spot lights lighting the frame (in the lamp map)
    long triangles = 0;        // triangles submitted to the screen's view
    long shadowTriangles = 0;  // and to the sun's shadow map
};

// What a quality level (Device::qualityLevel, 0..5, -1 = default) asks of the 3D pass. Each
// level down is cheaper: a smaller 3D image stretched up, light per vertex instead of per
// pixel, no shadow map or a smaller one,
// a shorter draw distance, fewer particles.
struct RenderQuality {
    float renderScale = 1.0f;
    float drawDistance = 340;   // metres
    float particles = 0.7f;     // share of the weather's particles drawn
    bool perPixel = true;       // light and fog per pixel (gloss, lamps' pools of light)
    int shadowMap = 1024;       // texels a side of the sun's shadow map; 0: no shadows
    float shadowExtent = 45;    // metres from the middle of the shadowed square to its edge
    bool fixedCasters = false;  // the merged fixed things (houses, posts) cast too, not only
                                // what moves and the models
    float detailDistance = 75;  // metres: small models (people, benches, cars) further away
                                // are drawn as a box of their colour
    static RenderQuality forLevel(int level, float defaultScale);
    // The level the game starts at before it knows better (the default quality).
    static constexpr int kDefaultLevel = 3;
};

class GlRenderer {
  public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current GL 3.3 core context. False with `error` set when shaders do not build.
    bool init(std::string& error);
    // Deletes every GL object; call while the context init() ran in is still current. The
    // destructor does the same for a renderer not released yet.
    void release();

    // The 3D pass is drawn at scale x the window and stretched up; the UI stays sharp.
    void setRenderScale(float s);
    float renderScale() const { return scale_; }
    void setDrawDistance(float metres);
    float drawDistance() const { return drawDistance_; }
    void setParticleShare(float share);
    void setQuality(const RenderQuality& q);
    // Rows at the window's bottom that an opaque UI panel covers this frame (the dashboard's
    // strip): the 3D image is neither drawn nor stretched there.
    void setCoveredBottom(int rows) { coveredBottom_ = std::max(rows, 0); }
    // Rectangles the UI fills with opaque pixels this frame: the 3D image is not stretched
    // there. One of a panel's camera picture counts only when this frame draws that picture.
    void setCoveredRects(const std::vector<CoveredRect>& rects) { coveredRects_ = rects; }
    bool shadows() const { return shadowMapSize_ > 0; }
    bool perPixel() const { return perPixel_; }
    int shadowMapSize() const { return shadowMapSize_; }

    // Draws the world into the window's default framebuffer (window size in pixels), and the
    // views of panel cameras into textures (valid until the next render).
    void render(Engine& engine, int width, int height);
    const RenderStats& stats() const { return stats_; }
    const std::vector<PanelView>& panelViews() const { return panels_; }

  private:
    struct Impl;
    struct View;
    struct Frame;
    static View viewThrough(const Camera* cam, float aspect, float drawDistance);
    // What a view draws: everything, only what stands still (merged patches, models that never
    // moved, the sky), or only what moves.
    enum class Layer { All, Fixed, Moving };
    void drawView(const View& v, const Frame& f, unsigned fbo, int w, int h, RenderStats& stats,
                  bool shadows, Layer layer = Layer::All);
    // gl_meshes.cpp: the render list into merged patches, moving shapes and posed models
    void collectRenderers(Engine& engine);
    // gl_materials.cpp: the sun, the ambient and this frame's lamps
    void prepareLight(Engine& engine, Frame& f, const View& v);
    // gl_lamp_map.cpp: the lamps' pools into the lamp map, for every view of the frame
    void drawLampMap(Frame& f, RenderStats& stats);
    // gl_models.cpp
    void drawModels(const View& v, const Frame& f, RenderStats& stats, bool transparent,
                    bool shadows, Layer layer = Layer::All);
    // gl_sky_particles.cpp
    void prepareSky(Engine& engine, Frame& f);
    void drawSky(const View& v, RenderStats& stats);
    void drawWeather(Engine& engine, const View& v);
    void drawParticles(Engine& engine, const View& v, const WeatherParticles& wp);
    // gl_shadows.cpp: the sun's shadow map around the eye
    void drawShadowMap(const View& v, Frame& f, RenderStats& stats);
    // gl_panel_views.cpp
    void drawPanelViews(Engine& engine, const Frame& f, int width, int height);
    // A map camera's view: its cached fixed world laid on the ground, what moves drawn on it.
    void drawMapView(const Camera& cam, const View& v, const Frame& f, unsigned fbo, int w, int h);
    std::unique_ptr<Impl> impl_;
    float scale_ = 1;
    int coveredBottom_ = 0;
    std::vector<CoveredRect> coveredRects_;
    int viewSkipRows_ = 0;  // rows of the target under the covered ones, for the main view only
    float drawDistance_ = 340;
    float detailDistance_ = 75;
    float particleShare_ = 0.7f;
    bool perPixel_ = true;
    int shadowMapSize_ = 1024;
    float shadowExtent_ = 45;
    bool shadowFixedCasters_ = false;
    RenderStats stats_;
    std::vector<PanelView> panels_;
};

}  // namespace wf
