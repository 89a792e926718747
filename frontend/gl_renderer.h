// GlRenderer: draws the 3D world of the live scene (Renderer shapes, lit by one sun, fogged,
// under a sky gradient) through the active camera, at a fraction of the window size.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

namespace wf {

class Engine;
class SceneObject;
class Camera;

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
    int mergedObjects = 0;   // renderers drawn from the merged patches
    int particlesDrawn = 0;  // rain drops or snow flakes
    int shadowsDrawn = 0;
};

// What a quality level (Device::qualityLevel, 0..5, -1 = default) asks of the 3D pass.
struct RenderQuality {
    float renderScale = 1.0f;
    float drawDistance = 340;  // metres
    float particles = 0.7f;    // share of the weather's particles drawn
    bool shadows = false;      // moving things cast a flattened shadow on the ground
    static RenderQuality forLevel(int level, float defaultScale);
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
    void setShadows(bool on) { shadows_ = on; }
    bool shadows() const { return shadows_; }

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
    void collectRenderers(Engine& engine);                                  // gl_meshes.cpp
    void prepareSky(Frame& f);                                              // gl_sky_particles.cpp
    void drawSky(const View& v, RenderStats& stats);                        // gl_sky_particles.cpp
    void drawWeather(Engine& engine, const View& v);                        // gl_sky_particles.cpp
    void drawShadows(const View& v, glm::vec3 sunDir, RenderStats& stats);  // gl_shadows.cpp
    void drawPanelViews(Engine& engine, const Frame& f, int width,
                        int height);  // gl_panel_views.cpp
    void drawView(const View& v, const Frame& f, unsigned fbo, int w, int h, RenderStats& stats,
                  bool shadows);
    std::unique_ptr<Impl> impl_;
    float scale_ = 1;
    float drawDistance_ = 340;
    float particleShare_ = 0.7f;
    bool shadows_ = false;
    RenderStats stats_;
    std::vector<PanelView> panels_;
};

}  // namespace wf
