// GlRenderer: draws the 3D world of the live scene (Renderer shapes, lit by one sun, fogged,
// under a sky gradient) through the active camera, at a fraction of the window size.
#pragma once

#include <memory>
#include <string>

namespace wf {

class Engine;

struct RenderStats {
    int instancesDrawn = 0;
    int instancesCulled = 0;
    int drawCalls = 0;
    int chunksDrawn = 0;    // patches of merged fixed geometry
    int chunksCulled = 0;
    int mergedObjects = 0;  // renderers drawn from the merged patches
};

// What a quality level (Device::qualityLevel, 0..5, -1 = default) asks of the 3D pass.
struct RenderQuality {
    float renderScale = 0.75f;
    float drawDistance = 340;  // metres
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

    // The 3D pass is drawn at scale x the window and stretched up; the UI stays sharp.
    void setRenderScale(float s);
    float renderScale() const { return scale_; }
    void setDrawDistance(float metres);
    float drawDistance() const { return drawDistance_; }

    // Draws the world into the window's default framebuffer (window size in pixels).
    void render(Engine& engine, int width, int height);
    const RenderStats& stats() const { return stats_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float scale_ = 1;
    float drawDistance_ = 340;
    RenderStats stats_;
};

}  // namespace wf
