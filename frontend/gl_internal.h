// The renderer's parts share these: vertex layouts, the GL objects in GlRenderer::Impl, the view
// and frame being drawn. Only frontend/gl_*.cpp include it.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/gl.h"
#include "frontend/gl_renderer.h"
#include "platform/core/math.h"

namespace wf {

class Renderer;
class RenderSettings;

namespace gl {

constexpr int kShapeCount = 5;
constexpr int kMaxParticles = 24000;

struct Vertex {
    glm::vec3 pos, normal;
};

struct Instance {
    glm::mat4 model;
    glm::vec4 color;
};

struct WorldVertex {
    glm::vec3 pos, normal, color;
};

struct Sky {
    glm::vec3 zenith, horizon, ground;
};

inline glm::vec3 toGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}

// Merged geometry lives in square patches of the ground this many metres wide.
inline constexpr float kCell = 40;
// Things wider than a patch (the ground, a long road) are cut into triangles no longer than this
// and shared out among the patches, so that per-vertex fog stays smooth and they cull too.
inline constexpr float kMaxEdge = 20;
// A renderer counts as fixed once it has not moved for this many frames in a row.
inline constexpr int kStillFrames = 2;

using CellKey = long long;
CellKey cellOf(float x, float z);

// Shape meshes (gl_meshes.cpp), unit sized and centred.
std::vector<Vertex> boxMesh();
std::vector<Vertex> cylinderMesh(int sides = 14);
std::vector<Vertex> roundMesh(float middle, int rings = 8, int sides = 12);
std::vector<Vertex> planeMesh();

// Shaders (gl_shaders.cpp).
extern const char* const kInstancedVS;
extern const char* const kMergedVS;
extern const char* const kShadowVS;
extern const char* const kShadowFS;
extern const char* const kColorFS;
extern const char* const kSkyVS;
extern const char* const kWeatherVS;
extern const char* const kWeatherFS;
extern const char* const kUpscaleVS;
extern const char* const kUpscaleFS;
GLuint program(const char* vs, const char* fs, std::string& error);

// Sky materials by name (gl_sky_particles.cpp); an unknown name reads as the day sky.
Sky skyFor(const std::string& name);

}  // namespace gl

using namespace gl;

struct GlRenderer::Impl {
    void* context = nullptr;  // the GL context the objects below live in
    GLuint instanced = 0, merged = 0, sky = 0, weather = 0;
    GLuint weatherVao = 0, weatherVbo = 0;
    GLsizei weatherSeeds = 0;  // particles in the buffer (each two vertices)
    struct WeatherUniforms {
        GLint viewProj = -1, eye = -1, area = -1, time = -1, speed = -1, streak = -1, snow = -1,
              color = -1;
    } uWeather;
    GLuint vao[kShapeCount] = {}, vbo[kShapeCount] = {}, ibo[kShapeCount] = {};
    GLsizeiptr iboBytes[kShapeCount] = {};
    GLsizei vertexCount[kShapeCount] = {};
    std::vector<Vertex> meshes[kShapeCount];
    GLuint skyVao = 0, skyVbo = 0;
    GLsizei skyCount = 0;
    std::string skyKey;
    GLuint fbo = 0, colorTex = 0, depthRb = 0;
    GLuint upscale = 0, upscaleVao = 0;
    GLuint shadow = 0;
    GLint uShadowViewProj = -1, uShadowSun = -1, uShadowGround = -1;
    int fbW = 0, fbH = 0;
    std::vector<Instance> batch[kShapeCount];
    // Renderers not merged this frame, for every view to cull on its own.
    struct Moving {
        int kind = 0;
        Instance inst;
        glm::vec3 centre{0};
        float radius = 0;
    };
    std::vector<Moving> moving;
    // A texture per panel camera, which the UI shows at the panel's rect.
    struct PanelTarget {
        GLuint fbo = 0, tex = 0, depth = 0;
        int w = 0, h = 0;
        unsigned seen = 0;
    };
    std::unordered_map<const Camera*, PanelTarget> panelTargets;
    unsigned panelGeneration = 0;
    std::vector<std::pair<float, Instance>> sorted;

    struct Uniforms {
        GLint viewProj = -1, sunDir = -1, sunColor = -1, ambient = -1, eye = -1, fogDensity = -1,
              fogColor = -1;
    } uInstanced, uMerged;
    GLint uViewRotProj = -1;

    // What each renderer looked like last frame, to tell fixed things from moving ones.
    struct Tracked {
        glm::mat4 model;
        glm::vec4 color;
        int kind = 0;
        float radius = 0;
        int still = 0;
        bool moves = false;   // once seen moving it stays instanced for the rest of its life
        bool merged = false;  // in a patch buffer
        bool large = false;
        CellKey cell = 0;
        unsigned seen = 0;
    };
    std::unordered_map<const Renderer*, Tracked> tracked;
    unsigned generation = 0;

    struct Chunk {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
        glm::vec3 lo{0}, hi{0};
        int objects = 0;
    };
    std::map<CellKey, Chunk> small, large;
    std::vector<std::pair<float, const Chunk*>> visible;

    ~Impl();  // gl_renderer.cpp, with the scaled target
    void releaseTarget();
    bool ensureTarget(int w, int h);

    // gl_meshes.cpp
    void upload(int shape, std::vector<Vertex> mesh);
    static void worldLayout();
    static void release(Chunk& c);
    static void fill(Chunk& c, const std::vector<WorldVertex>& v);
    void emit(std::vector<WorldVertex>& out, const Tracked& t, bool split) const;
    // Rebuilds the patch buffers of the given cells, and all of the wide things when asked.
    void rebuild(const std::set<CellKey>& cells, bool wide);

    // gl_sky_particles.cpp
    void buildSky(const Sky& sky, float rotationDeg);
    bool initWeather(std::string& error);

    // gl_panel_views.cpp
    static void release(PanelTarget& t);
    bool ensurePanelTarget(PanelTarget& t, int w, int h);

    static Uniforms uniforms(GLuint p);  // gl_shaders.cpp
};

struct GlRenderer::View {
    glm::vec3 eye{0, 3, -10};
    glm::mat4 view{1}, proj{1}, viewProj{1};
    std::array<glm::vec4, 6> planes{};
    float reach = 340;
};

struct GlRenderer::Frame {
    RenderSettings* look = nullptr;
    Sky sky{};
    glm::vec3 fogColor{0};
};

}  // namespace wf
