// GlRenderer: flat-shaded low-poly shapes, into the window or a scaled framebuffer. llvmpipe is fill-bound,
// so every pixel is as cheap as it can be: light and fog are worked out per vertex and the
// fragment only writes its colour. Things that do not move are merged at scene load into one
// vertex buffer per patch of ground, so the street costs a few draw calls, culled by patch;
// moving things are instanced. Everything goes front to back and the sky comes last, onto
// what is left.
#include "frontend/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/gl.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/weather.h"
#include "platform/ui/ui.h"
#include "frontend/ui_layer.h"

namespace wf {

RenderQuality RenderQuality::forLevel(int level, float defaultScale) {
    // Lowest to highest; a level of -1 keeps the window's own scale and the middle reach.
    static constexpr float kScale[] = {0.5f, 0.6f, 0.7f, 0.75f, 0.85f, 1.0f};
    static constexpr float kReach[] = {160, 220, 280, 340, 450, 600};
    static constexpr float kParticles[] = {0.25f, 0.4f, 0.55f, 0.7f, 0.85f, 1.0f};
    if (level < 0) return {defaultScale, 340, 0.7f, false};
    int i = std::min(level, int(std::size(kScale)) - 1);
    return {kScale[i], kReach[i], kParticles[i], i >= 4};
}

namespace {

constexpr int kShapeCount = 5;
constexpr int kMaxParticles = 24000;

struct Vertex {
    glm::vec3 pos, normal;
};

// Triangles with one normal per face, wound counter-clockwise seen from outside.
void addTri(std::vector<Vertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

void addQuad(std::vector<Vertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    addTri(out, a, b, c);
    addTri(out, a, c, d);
}

std::vector<Vertex> boxMesh() {
    std::vector<Vertex> v;
    const float h = 0.5f;
    glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                      {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    addQuad(v, p[0], p[3], p[2], p[1]);  // -z
    addQuad(v, p[4], p[5], p[6], p[7]);  // +z
    addQuad(v, p[0], p[4], p[7], p[3]);  // -x
    addQuad(v, p[1], p[2], p[6], p[5]);  // +x
    addQuad(v, p[3], p[7], p[6], p[2]);  // +y
    addQuad(v, p[0], p[1], p[5], p[4]);  // -y
    return v;
}

std::vector<Vertex> cylinderMesh(int sides = 14) {
    std::vector<Vertex> v;
    const float r = 0.5f, h = 0.5f;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * float(M_PI) * float(i) / float(sides);
        float a1 = 2 * float(M_PI) * float(i + 1) / float(sides);
        glm::vec3 b0{r * std::cos(a0), -h, r * std::sin(a0)}, b1{r * std::cos(a1), -h, r * std::sin(a1)};
        glm::vec3 t0{b0.x, h, b0.z}, t1{b1.x, h, b1.z};
        addQuad(v, b0, t0, t1, b1);
        addTri(v, {0, h, 0}, t1, t0);
        addTri(v, {0, -h, 0}, b0, b1);
    }
    return v;
}

// A sphere of radius 0.5 whose middle is stretched by `middle` (a capsule when > 0).
std::vector<Vertex> roundMesh(float middle, int rings = 8, int sides = 12) {
    std::vector<Vertex> v;
    const float r = 0.5f;
    auto point = [&](int ring, int side) {
        float phi = float(M_PI) * float(ring) / float(rings);  // 0 at the top
        float th = 2 * float(M_PI) * float(side) / float(sides);
        glm::vec3 p{r * std::sin(phi) * std::cos(th), r * std::cos(phi), r * std::sin(phi) * std::sin(th)};
        p.y += (ring <= rings / 2 ? 0.5f : -0.5f) * middle;
        return p;
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int s = 0; s < sides; ++s) {
            glm::vec3 a = point(ring, s), b = point(ring, s + 1);
            glm::vec3 c = point(ring + 1, s + 1), d = point(ring + 1, s);
            if (ring == 0) addTri(v, a, c, d);
            else if (ring == rings - 1) addTri(v, a, b, d);
            else addQuad(v, a, b, c, d);
            if (middle > 0 && ring == rings / 2 - 1) {
                // The straight band between the two half spheres.
                glm::vec3 e = d - glm::vec3(0, middle, 0), f = c - glm::vec3(0, middle, 0);
                addQuad(v, d, c, f, e);
            }
        }
    return v;
}

std::vector<Vertex> planeMesh() {
    std::vector<Vertex> v;
    addQuad(v, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
    return v;
}


// Light and fog, shared by the instanced and the merged vertex shaders.
#define WF_SHADE_GLSL                                                                        \
    "uniform mat4 uViewProj;\n"                                                              \
    "uniform vec3 uSunDir;\n"                                                                \
    "uniform vec3 uSunColor;\n"                                                              \
    "uniform vec3 uAmbient;\n"                                                               \
    "uniform vec3 uEye;\n"                                                                   \
    "uniform float uFogDensity;\n"                                                           \
    "uniform vec3 uFogColor;\n"                                                              \
    "out vec3 vColor;\n"                                                                     \
    "vec3 shade(vec3 world, vec3 n, vec3 albedo) {\n"                                        \
    "    float diffuse = max(dot(n, -uSunDir), 0.0);\n"                                      \
    "    vec3 lit = albedo * (uAmbient + uSunColor * diffuse);\n"                            \
    "    float d = length(world - uEye) * uFogDensity;\n"                                    \
    "    return mix(uFogColor, lit, exp(-d * d));\n"                                         \
    "}\n"

const char* kInstancedVS = "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in mat4 iModel;\n"
    "layout(location = 6) in vec4 iColor;\n"
    WF_SHADE_GLSL
    "void main() {\n"
    "    vec4 world = iModel * vec4(aPos, 1.0);\n"
    "    vec3 n = normalize(transpose(inverse(mat3(iModel))) * aNormal);\n"
    "    vColor = shade(world.xyz, n, iColor.rgb);\n"
    "    gl_Position = uViewProj * world;\n"
    "}\n";

const char* kMergedVS = "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in vec3 aColor;\n"
    WF_SHADE_GLSL
    "void main() {\n"
    "    vColor = shade(aPos, aNormal, aColor);\n"
    "    gl_Position = uViewProj * vec4(aPos, 1.0);\n"
    "}\n";

// Shadows of moving things: the shape squashed along the sun onto the ground plane, in one dark
// see-through colour. Only faces turned to the sun keep their winding once flattened, so a
// convex shape covers its shadow once; the stencil keeps overlapping shadows from adding up.
const char* kShadowVS = "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 2) in mat4 iModel;\n"
    "uniform mat4 uViewProj;\n"
    "uniform vec3 uSunDir;\n"
    "uniform float uGround;\n"
    "void main() {\n"
    "    vec4 world = iModel * vec4(aPos, 1.0);\n"
    "    float above = max(world.y - uGround, 0.0);\n"
    "    world.xz += uSunDir.xz * (above / max(-uSunDir.y, 0.2));\n"
    "    world.y = uGround;\n"
    "    gl_Position = uViewProj * world;\n"
    "}\n";

const char* kShadowFS = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 0.0, 0.0, 0.45); }
)";

const char* kColorFS = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sky: a dome of unit directions around the eye with its gradient in the vertex colours,
// pinned to the far plane so only pixels the world left uncovered pass the depth test.
const char* kSkyVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec3 aColor;
uniform mat4 uViewRotProj;
out vec3 vColor;
void main() {
    vColor = aColor;
    gl_Position = (uViewRotProj * vec4(aPos, 1.0)).xyww;
}
)";

// Weather: each particle is a fixed seed; where it is now follows from the time, wrapped into a
// box around the eye but anchored in the world, so drops do not swim along with the camera.
// A drop is a short streak (two vertices), a flake a point that sways as it falls.
const char* kWeatherVS = R"(#version 330 core
layout(location = 0) in vec4 aSeed;  // xyz in 0..1, w = 1 for the upper end of a streak
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uArea;
uniform float uTime;
uniform float uSpeed;
uniform float uStreak;
uniform float uSnow;
void main() {
    vec3 q = aSeed.xyz * uArea;
    q.y -= uTime * uSpeed;
    if (uSnow > 0.5) {
        float phase = aSeed.x * 40.0 + aSeed.z * 17.0;
        q.x += 0.6 * sin(uTime * 0.9 + phase);
        q.z += 0.6 * cos(uTime * 0.7 + phase);
    }
    // The box sits mostly above the eye: what falls below the ground is never seen.
    vec3 centre = uEye + vec3(0.0, 0.3 * uArea.y, 0.0);
    vec3 rel = mod(q - centre + 0.5 * uArea, uArea) - 0.5 * uArea;
    vec3 world = centre + rel + vec3(0.0, aSeed.w * uStreak, 0.0);
    gl_Position = uViewProj * vec4(world, 1.0);
    gl_PointSize = clamp(60.0 / max(length(world - uEye), 0.5), 1.0, 6.0);
}
)";

// The scaled 3D image stretched over the window: two triangles whose corners come from
// gl_VertexID, so no vertex buffer is needed.
const char* kUpscaleVS = R"(#version 330 core
out vec2 vUv;
void main() {
    const vec2 corner[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
    vec2 p = corner[gl_VertexID];
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUpscaleFS = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = texture(uImage, vUv); }
)";

const char* kWeatherFS = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

GLuint compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint program(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shaders do not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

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

// Sky materials by name; an unknown name reads as the day sky.
Sky skyFor(const std::string& name) {
    auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
    if (has("night")) return {{0.02f, 0.03f, 0.10f}, {0.10f, 0.12f, 0.22f}, {0.05f, 0.05f, 0.07f}};
    if (has("dusk") || has("evening") || has("sunset"))
        return {{0.22f, 0.25f, 0.50f}, {0.95f, 0.55f, 0.30f}, {0.30f, 0.22f, 0.20f}};
    if (has("rain") || has("overcast") || has("cloud") || has("snow"))
        return {{0.45f, 0.48f, 0.52f}, {0.68f, 0.70f, 0.72f}, {0.35f, 0.36f, 0.37f}};
    return {{0.25f, 0.48f, 0.86f}, {0.72f, 0.84f, 0.96f}, {0.42f, 0.45f, 0.42f}};
}

glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }

// Rings of the sky dome, in degrees of elevation: dense near the horizon where the gradient
// bends, so straight interpolation between rings reads as the curve.
constexpr float kSkyRings[] = {-90, -30, -12, -5, -2, 0, 2, 5, 9, 14, 20, 28, 38, 50, 64, 78, 90};
constexpr int kSkySectors = 24;

// Merged geometry lives in square patches of the ground this many metres wide.
constexpr float kCell = 40;
// Things wider than a patch (the ground, a long road) are cut into triangles no longer than this
// and shared out among the patches, so that per-vertex fog stays smooth and they cull too.
constexpr float kMaxEdge = 20;
// A renderer counts as fixed once it has not moved for this many frames in a row.
constexpr int kStillFrames = 2;

using CellKey = long long;
CellKey cellOf(float x, float z) {
    auto cx = static_cast<long long>(std::floor(x / kCell));
    auto cz = static_cast<long long>(std::floor(z / kCell));
    return (cx << 32) ^ (cz & 0xffffffffLL);
}

void splitInto(std::vector<WorldVertex>& out, const WorldVertex& a, const WorldVertex& b,
               const WorldVertex& c, int depth = 0) {
    float ab = glm::length(b.pos - a.pos), bc = glm::length(c.pos - b.pos), ca = glm::length(a.pos - c.pos);
    float longest = std::max({ab, bc, ca});
    if (longest <= kMaxEdge || depth > 24) {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
        return;
    }
    auto mid = [](const WorldVertex& p, const WorldVertex& q) {
        return WorldVertex{(p.pos + q.pos) * 0.5f, p.normal, p.color};
    };
    // Halving the longest edge keeps the winding and the triangles well shaped.
    if (longest == ab) {
        WorldVertex m = mid(a, b);
        splitInto(out, a, m, c, depth + 1);
        splitInto(out, m, b, c, depth + 1);
    } else if (longest == bc) {
        WorldVertex m = mid(b, c);
        splitInto(out, a, b, m, depth + 1);
        splitInto(out, a, m, c, depth + 1);
    } else {
        WorldVertex m = mid(c, a);
        splitInto(out, a, b, m, depth + 1);
        splitInto(out, m, b, c, depth + 1);
    }
}

}  // namespace

struct GlRenderer::Impl {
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

    ~Impl() {
        glDeleteProgram(instanced);
        glDeleteProgram(merged);
        glDeleteProgram(sky);
        glDeleteProgram(weather);
        glDeleteProgram(upscale);
        glDeleteProgram(shadow);
        glDeleteVertexArrays(1, &upscaleVao);
        glDeleteVertexArrays(1, &weatherVao);
        glDeleteBuffers(1, &weatherVbo);
        glDeleteVertexArrays(kShapeCount, vao);
        glDeleteBuffers(kShapeCount, vbo);
        glDeleteBuffers(kShapeCount, ibo);
        glDeleteVertexArrays(1, &skyVao);
        glDeleteBuffers(1, &skyVbo);
        for (auto* set : {&small, &large})
            for (auto& [k, c] : *set) release(c);
        releaseTarget();
        for (auto& [cam, t] : panelTargets) release(t);
    }

    static void release(PanelTarget& t) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.tex) glDeleteTextures(1, &t.tex);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        t.fbo = t.tex = t.depth = 0;
        t.w = t.h = 0;
    }

    bool ensurePanelTarget(PanelTarget& t, int w, int h) {
        if (t.fbo && t.w == w && t.h == h) return true;
        release(t);
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.tex);
        glGenRenderbuffers(1, &t.depth);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            release(t);
            return false;
        }
        t.w = w;
        t.h = h;
        return true;
    }

    static void release(Chunk& c) {
        if (c.vao) glDeleteVertexArrays(1, &c.vao);
        if (c.vbo) glDeleteBuffers(1, &c.vbo);
        c.vao = c.vbo = 0;
    }

    void releaseTarget() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colorTex) glDeleteTextures(1, &colorTex);
        if (depthRb) glDeleteRenderbuffers(1, &depthRb);
        fbo = colorTex = depthRb = 0;
        fbW = fbH = 0;
    }

    bool ensureTarget(int w, int h) {
        if (fbo && fbW == w && fbH == h) return true;
        releaseTarget();
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &colorTex);
        glGenRenderbuffers(1, &depthRb);
        glBindTexture(GL_TEXTURE_2D, colorTex);
        // Given as BGRA so Mesa stores it in the window's own byte order (see the upscale).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            Log::error("the scaled 3D framebuffer is incomplete; drawing at window size", "render");
            releaseTarget();
            return false;
        }
        fbW = w;
        fbH = h;
        return true;
    }

    void upload(int shape, std::vector<Vertex> mesh) {
        glBindVertexArray(vao[shape]);
        glBindBuffer(GL_ARRAY_BUFFER, vbo[shape]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.size() * sizeof(Vertex)), mesh.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(sizeof(glm::vec3)));
        glBindBuffer(GL_ARRAY_BUFFER, ibo[shape]);
        for (int col = 0; col < 4; ++col) {
            glEnableVertexAttribArray(GLuint(2 + col));
            glVertexAttribPointer(GLuint(2 + col), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(sizeof(glm::vec4) * size_t(col)));
            glVertexAttribDivisor(GLuint(2 + col), 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(sizeof(glm::mat4)));
        glVertexAttribDivisor(6, 1);
        glBindVertexArray(0);
        vertexCount[shape] = GLsizei(mesh.size());
        meshes[shape] = std::move(mesh);
    }

    static void worldLayout() {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                              reinterpret_cast<void*>(sizeof(glm::vec3)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                              reinterpret_cast<void*>(2 * sizeof(glm::vec3)));
    }

    static void fill(Chunk& c, const std::vector<WorldVertex>& v) {
        if (!c.vao) {
            glGenVertexArrays(1, &c.vao);
            glGenBuffers(1, &c.vbo);
        }
        glBindVertexArray(c.vao);
        glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(WorldVertex)), v.data(), GL_STATIC_DRAW);
        worldLayout();
        glBindVertexArray(0);
        c.count = GLsizei(v.size());
        c.lo = glm::vec3(1e30f);
        c.hi = glm::vec3(-1e30f);
        for (auto& p : v) {
            c.lo = glm::min(c.lo, p.pos);
            c.hi = glm::max(c.hi, p.pos);
        }
    }

    void emit(std::vector<WorldVertex>& out, const Tracked& t, bool split) const {
        glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(t.model)));
        const auto& mesh = meshes[t.kind];
        glm::vec3 color(t.color);
        for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
            WorldVertex tri[3];
            for (int k = 0; k < 3; ++k) {
                const Vertex& v = mesh[i + size_t(k)];
                glm::vec3 n = normalMat * v.normal;
                float len = glm::length(n);
                tri[k] = {glm::vec3(t.model * glm::vec4(v.pos, 1)), len > 0 ? n / len : n, color};
            }
            if (split) splitInto(out, tri[0], tri[1], tri[2]);
            else out.insert(out.end(), tri, tri + 3);
        }
    }

    // Rebuilds the patch buffers of the given cells, and all of the wide things when asked.
    void rebuild(const std::set<CellKey>& cells, bool wide) {
        std::map<CellKey, std::vector<WorldVertex>> verts;
        std::map<CellKey, int> counts;
        for (CellKey k : cells) verts[k];
        std::vector<const Tracked*> wideOnes;
        for (auto& [r, t] : tracked) {
            if (!t.merged) continue;
            if (t.large) {
                if (wide) wideOnes.push_back(&t);
                continue;
            }
            auto it = verts.find(t.cell);
            if (it == verts.end()) continue;
            emit(it->second, t, false);
            ++counts[t.cell];
        }
        for (auto& [k, v] : verts) {
            if (v.empty()) {
                if (auto it = small.find(k); it != small.end()) {
                    release(it->second);
                    small.erase(it);
                }
                continue;
            }
            Chunk& c = small[k];
            fill(c, v);
            c.objects = counts[k];
        }
        if (!wide) return;
        for (auto& [k, c] : large) release(c);
        large.clear();
        // Narrow wide things first (a road before the ground under it): less overdraw.
        std::sort(wideOnes.begin(), wideOnes.end(),
                  [](const Tracked* a, const Tracked* b) { return a->radius < b->radius; });
        std::map<CellKey, std::vector<WorldVertex>> wideVerts;
        std::vector<WorldVertex> tris;
        for (const Tracked* t : wideOnes) {
            tris.clear();
            emit(tris, *t, true);
            for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                glm::vec3 c = (tris[i].pos + tris[i + 1].pos + tris[i + 2].pos) / 3.0f;
                auto& dst = wideVerts[cellOf(c.x, c.z)];
                dst.insert(dst.end(), tris.begin() + long(i), tris.begin() + long(i) + 3);
            }
        }
        for (auto& [k, v] : wideVerts) fill(large[k], v);
    }

    void buildSky(const Sky& sky, float rotationDeg) {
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
            return WorldVertex{p, {0, 0, 0}, colorAt(kSkyRings[ring], a)};
        };
        int rings = int(std::size(kSkyRings));
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < kSkySectors; ++s) {
                WorldVertex a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
                v.insert(v.end(), {a, b, c, a, c, d});
            }
        glBindVertexArray(skyVao);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(WorldVertex)), v.data(), GL_STATIC_DRAW);
        worldLayout();
        glBindVertexArray(0);
        skyCount = GLsizei(v.size());
    }

    static Uniforms uniforms(GLuint p) {
        Uniforms u;
        u.viewProj = glGetUniformLocation(p, "uViewProj");
        u.sunDir = glGetUniformLocation(p, "uSunDir");
        u.sunColor = glGetUniformLocation(p, "uSunColor");
        u.ambient = glGetUniformLocation(p, "uAmbient");
        u.eye = glGetUniformLocation(p, "uEye");
        u.fogDensity = glGetUniformLocation(p, "uFogDensity");
        u.fogColor = glGetUniformLocation(p, "uFogColor");
        return u;
    }
};

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

void GlRenderer::setRenderScale(float s) { scale_ = std::clamp(std::isfinite(s) ? s : 1.0f, 0.25f, 1.0f); }

void GlRenderer::setDrawDistance(float metres) {
    drawDistance_ = std::isfinite(metres) ? std::max(metres, 10.0f) : 600.0f;
}

void GlRenderer::setParticleShare(float share) {
    particleShare_ = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 1.0f;
}

bool GlRenderer::init(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->instanced = program(kInstancedVS, kColorFS, error);
    if (!impl->instanced) return false;
    impl->merged = program(kMergedVS, kColorFS, error);
    if (!impl->merged) return false;
    impl->sky = program(kSkyVS, kColorFS, error);
    if (!impl->sky) return false;
    glGenVertexArrays(kShapeCount, impl->vao);
    glGenBuffers(kShapeCount, impl->vbo);
    glGenBuffers(kShapeCount, impl->ibo);
    glGenVertexArrays(1, &impl->skyVao);
    glGenBuffers(1, &impl->skyVbo);
    impl->upload(int(ShapeKind::Box), boxMesh());
    impl->upload(int(ShapeKind::Cylinder), cylinderMesh());
    impl->upload(int(ShapeKind::Sphere), roundMesh(0));
    impl->upload(int(ShapeKind::Capsule), roundMesh(1));
    impl->upload(int(ShapeKind::Plane), planeMesh());
    impl->uInstanced = Impl::uniforms(impl->instanced);
    impl->uMerged = Impl::uniforms(impl->merged);
    impl->uViewRotProj = glGetUniformLocation(impl->sky, "uViewRotProj");
    impl->weather = program(kWeatherVS, kWeatherFS, error);
    if (!impl->weather) return false;
    impl->shadow = program(kShadowVS, kShadowFS, error);
    if (!impl->shadow) return false;
    impl->uShadowViewProj = glGetUniformLocation(impl->shadow, "uViewProj");
    impl->uShadowSun = glGetUniformLocation(impl->shadow, "uSunDir");
    impl->uShadowGround = glGetUniformLocation(impl->shadow, "uGround");
    impl->upscale = program(kUpscaleVS, kUpscaleFS, error);
    if (!impl->upscale) return false;
    glUseProgram(impl->upscale);
    glUniform1i(glGetUniformLocation(impl->upscale, "uImage"), 0);
    glUseProgram(0);
    glGenVertexArrays(1, &impl->upscaleVao);
    {
        Impl::WeatherUniforms& u = impl->uWeather;
        GLuint p = impl->weather;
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
        glGenVertexArrays(1, &impl->weatherVao);
        glGenBuffers(1, &impl->weatherVbo);
        glBindVertexArray(impl->weatherVao);
        glBindBuffer(GL_ARRAY_BUFFER, impl->weatherVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(seeds.size() * sizeof(glm::vec4)), seeds.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
        glBindVertexArray(0);
        impl->weatherSeeds = kMaxParticles;
    }
    impl_ = std::move(impl);
    return true;
}

struct GlRenderer::View {
    glm::vec3 eye{0, 3, -10};
    glm::mat4 view{1}, proj{1}, viewProj{1};
    std::array<glm::vec4, 6> planes{};
    float reach = 340;
};

GlRenderer::View GlRenderer::viewThrough(const Camera* cam, float aspect, float drawDistance) {
    View v;
    glm::vec3 fwd{0, -0.15f, 1}, up{0, 1, 0};
    float fov = 60, nearClip = 0.3f, farClip = 1000;
    if (cam) {
        const SceneObject& o = cam->object();
        Quat q = o.rotation();
        v.eye = toGlm(o.position());
        fwd = toGlm(q * Vec3{0, 0, 1});
        up = toGlm(q * Vec3{0, 1, 0});
        fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
        nearClip = std::max(cam->nearClip, 0.01f);
        farClip = std::max(cam->farClip, nearClip + 0.1f);
    }
    v.reach = std::max(std::min(farClip, drawDistance), nearClip + 0.1f);
    // The scene's coordinates are left-handed (+z forward, +x right), so are these matrices.
    v.view = glm::lookAtLH(v.eye, v.eye + glm::normalize(fwd), up);
    v.proj = glm::perspectiveLH_NO(glm::radians(fov), aspect, nearClip, v.reach);
    v.viewProj = v.proj * v.view;
    glm::mat4 t = glm::transpose(v.viewProj);
    v.planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : v.planes) p /= glm::length(glm::vec3(p));
    return v;
}

struct GlRenderer::Frame {
    RenderSettings* look = nullptr;
    Sky sky{};
    glm::vec3 fogColor{0};
};

void GlRenderer::render(Engine& engine, int width, int height) {
    stats_ = {};
    panels_.clear();
    if (!impl_ || width <= 0 || height <= 0) return;
    Impl& m = *impl_;

    // --- which renderers are fixed (merged) and which move (instanced, culled per view) ---
    ++m.generation;
    std::set<CellKey> dirty;
    bool wideDirty = false;
    m.moving.clear();
    engine.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            auto* r = dynamic_cast<Renderer*>(c.get());
            if (!r || !r->enabled()) continue;
            Quat q = o.rotation();
            glm::mat4 model = glm::translate(glm::mat4(1), toGlm(o.position()));
            model *= glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
            model = glm::scale(model, toGlm(o.lossyScale()));
            model = glm::translate(model, toGlm(r->offset));
            glm::vec3 shapeScale = toGlm(r->size);
            // The capsule mesh is two units tall so that size.y is its whole height.
            if (r->kind() == ShapeKind::Capsule) shapeScale.y *= 0.5f;
            model = glm::scale(model, shapeScale);
            glm::vec4 color{r->color.r, r->color.g, r->color.b, 1};
            int kind = int(r->kind());
            glm::vec3 centre = glm::vec3(model[3]);
            float radius = 0.5f * glm::length(glm::vec3(glm::length(glm::vec3(model[0])),
                                                        glm::length(glm::vec3(model[1])),
                                                        glm::length(glm::vec3(model[2])))) + 1e-3f;

            auto [it, fresh] = m.tracked.try_emplace(r);
            Impl::Tracked& t = it->second;
            bool same = !fresh && t.kind == kind && t.color == color &&
                        std::memcmp(&t.model, &model, sizeof model) == 0;
            if (!same && t.merged) {
                if (t.large) wideDirty = true;
                else dirty.insert(t.cell);  // only its own patch is rebuilt
                t.merged = false;
                t.moves = true;
            }
            if (!same && !fresh) t.still = 0;
            if (same && !t.moves && !t.merged && ++t.still >= kStillFrames) {
                t.merged = true;
                t.large = radius > kCell * 0.5f;
                t.cell = cellOf(centre.x, centre.z);
                if (t.large) wideDirty = true;
                else dirty.insert(t.cell);
            }
            t.model = model;
            t.color = color;
            t.kind = kind;
            t.radius = radius;
            t.seen = m.generation;
            if (!t.merged) m.moving.push_back({kind, {model, color}, centre, radius});
        }
    });
    for (auto it = m.tracked.begin(); it != m.tracked.end();) {
        if (it->second.seen == m.generation) {
            ++it;
            continue;
        }
        if (it->second.merged) {
            if (it->second.large) wideDirty = true;
            else dirty.insert(it->second.cell);
        }
        it = m.tracked.erase(it);
    }
    if (!dirty.empty() || wideDirty) m.rebuild(dirty, wideDirty);
    for (auto& [r, t] : m.tracked) stats_.mergedObjects += t.merged ? 1 : 0;

    Frame f;
    f.look = &RenderSettings::of(engine);
    f.sky = skyFor(f.look->skybox);
    f.fogColor = {f.look->fogColor.r, f.look->fogColor.g, f.look->fogColor.b};
    if (f.look->fog) f.sky.horizon = glm::mix(f.sky.horizon, f.fogColor, 0.7f);
    std::string key = f.look->skybox + "|" + std::to_string(f.look->skyRotation) + "|" +
                      std::to_string(f.sky.horizon.r) + std::to_string(f.sky.horizon.g) +
                      std::to_string(f.sky.horizon.b);
    if (key != m.skyKey) {
        m.buildSky(f.sky, f.look->skyRotation);
        m.skyKey = key;
    }

    // --- cameras that draw into a UI panel (minimap, mirrors), at the 3D pass's scale ---
    ++m.panelGeneration;
    engine.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            auto* cam = dynamic_cast<Camera*>(c.get());
            if (!cam || !cam->enabled()) continue;
            SceneObject* panel = cam->targetPanel.get();
            if (!panel || !panel->activeInHierarchy()) continue;  // nobody would see it
            auto* rt = panel->get<RectTransform>();
            if (!rt) continue;
            float cx, cy, cw, ch;
            rt->canvasRect(cx, cy, cw, ch);
            float sx = float(width) / UiLayer::kCanvasWidth, sy = float(height) / UiLayer::kCanvasHeight;
            int pw = std::clamp(int(std::lround(cw * sx * scale_)), 0, 4096);
            int ph = std::clamp(int(std::lround(ch * sy * scale_)), 0, 4096);
            if (pw < 2 || ph < 2) continue;
            Impl::PanelTarget& t = m.panelTargets[cam];
            t.seen = m.panelGeneration;
            if (!m.ensurePanelTarget(t, pw, ph)) continue;
            RenderStats ignored;
            drawView(viewThrough(cam, float(pw) / float(ph), drawDistance_), f, t.fbo, pw, ph, ignored, false);
            panels_.push_back({panel, t.tex, cam->mirror});
        }
    });
    for (auto it = m.panelTargets.begin(); it != m.panelTargets.end();) {
        if (it->second.seen == m.panelGeneration) ++it;
        else {
            Impl::release(it->second);
            it = m.panelTargets.erase(it);
        }
    }

    // --- the screen, through the active camera, into the scaled target ---
    int w = std::max(1, int(std::lround(float(width) * scale_)));
    int h = std::max(1, int(std::lround(float(height) * scale_)));
    bool scaled = (w != width || h != height) && m.ensureTarget(w, h);
    if (!scaled) {
        w = width;
        h = height;
    }
    View main = viewThrough(Camera::active(engine), float(width) / float(height), drawDistance_);
    drawView(main, f, scaled ? m.fbo : 0, w, h, stats_, shadows_);
    drawWeather(engine, main);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    if (scaled) {
        // A screen-sized quad sampling the scaled image. A plain textured rectangle in BGRA with
        // no depth and no blending is what llvmpipe's fast 2D path takes; a framebuffer blit or
        // a single big triangle goes through the full rasteriser and costs about a third more.
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glUseProgram(m.upscale);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m.colorTex);
        glBindVertexArray(m.upscaleVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDepthMask(GL_TRUE);
        ++stats_.drawCalls;
    }
}

void GlRenderer::drawWeather(Engine& engine, const View& v) {
    Impl& m = *impl_;
    const WeatherParticles* wp = nullptr;
    engine.forEachObject([&](SceneObject& o) {
        if (wp || !o.activeInHierarchy()) return;
        if (auto* c = o.get<WeatherParticles>(); c && c->enabled()) wp = c;
    });
    if (!wp) return;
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
    if (snow) glUniform4f(u.color, 0.96f, 0.97f, 1.0f, 0.9f);
    else glUniform4f(u.color, 0.72f, 0.76f, 0.84f, 0.55f);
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
    stats_.particlesDrawn = n;
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderer::drawView(const View& v, const Frame& f, unsigned fbo, int w, int h,
                          RenderStats& stats, bool shadows) {
    Impl& m = *impl_;
    const glm::vec3 eye = v.eye;
    const float reach = v.reach;
    const auto& planes = v.planes;

    for (auto& b : m.batch) b.clear();
    for (const Impl::Moving& mv : m.moving) {
        bool visible = glm::length(mv.centre - eye) - mv.radius <= reach;
        for (auto& p : planes)
            if (visible && glm::dot(glm::vec3(p), mv.centre) + p.w < -mv.radius) visible = false;
        if (!visible) {
            ++stats.instancesCulled;
            continue;
        }
        m.batch[mv.kind].push_back(mv.inst);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Outward faces read clockwise once the left-handed view has mapped them to the screen.
    glFrontFace(GL_CW);
    glClear(shadows ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                    : GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel the world leaves

    const RenderSettings& look = *f.look;
    glm::vec3 sunDir = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));
    auto setShade = [&](const Impl::Uniforms& u) {
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
        glUniform3fv(u.sunDir, 1, glm::value_ptr(sunDir));
        glUniform3f(u.sunColor, 0.75f, 0.72f, 0.65f);
        glUniform3f(u.ambient, look.ambient.r, look.ambient.g, look.ambient.b);
        glUniform3fv(u.eye, 1, glm::value_ptr(eye));
        glUniform1f(u.fogDensity, look.fog ? std::max(look.fogDensity, 0.0f) : 0.0f);
        glUniform3fv(u.fogColor, 1, glm::value_ptr(f.fogColor));
    };

    // Moving things first: the bus in front of the chase camera hides the most.
    glUseProgram(m.instanced);
    setShade(m.uInstanced);
    for (int s = 0; s < kShapeCount; ++s) {
        auto& b = m.batch[s];
        if (b.empty()) continue;
        m.sorted.clear();
        for (auto& inst : b) m.sorted.push_back({glm::length(glm::vec3(inst.model[3]) - eye), inst});
        std::sort(m.sorted.begin(), m.sorted.end(),
                  [](const auto& a, const auto& c) { return a.first < c.first; });
        for (size_t i = 0; i < b.size(); ++i) b[i] = m.sorted[i].second;
        glBindVertexArray(m.vao[s]);
        glBindBuffer(GL_ARRAY_BUFFER, m.ibo[s]);
        auto bytes = GLsizeiptr(b.size() * sizeof(Instance));
        if (bytes > m.iboBytes[s]) {
            m.iboBytes[s] = std::max(bytes, GLsizeiptr(64 * sizeof(Instance)));
            glBufferData(GL_ARRAY_BUFFER, m.iboBytes[s], nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, b.data());
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount[s], GLsizei(b.size()));
        stats.instancesDrawn += int(b.size());
        ++stats.drawCalls;
    }

    // Fixed things by patch, near to far; the wide ones (road, ground) after what stands on them.
    glUseProgram(m.merged);
    setShade(m.uMerged);
    auto drawChunks = [&](const std::map<CellKey, Impl::Chunk>& set, bool countObjects) {
        m.visible.clear();
        for (auto& [k, c] : set) {
            glm::vec3 nearest = glm::clamp(eye, c.lo, c.hi);
            float dist = glm::length(nearest - eye);
            bool in = dist <= reach;
            for (auto& p : planes) {
                if (!in) break;
                glm::vec3 n(p);
                glm::vec3 far{n.x >= 0 ? c.hi.x : c.lo.x, n.y >= 0 ? c.hi.y : c.lo.y, n.z >= 0 ? c.hi.z : c.lo.z};
                if (glm::dot(n, far) + p.w < 0) in = false;
            }
            if (!in) {
                ++stats.chunksCulled;
                if (countObjects) stats.instancesCulled += c.objects;
                continue;
            }
            m.visible.push_back({dist, &c});
        }
        std::sort(m.visible.begin(), m.visible.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [d, c] : m.visible) {
            glBindVertexArray(c->vao);
            glDrawArrays(GL_TRIANGLES, 0, c->count);
            ++stats.drawCalls;
            ++stats.chunksDrawn;
            if (countObjects) stats.instancesDrawn += c->objects;
        }
    };
    drawChunks(m.small, true);
    drawChunks(m.large, false);

    if (shadows) {
        // Onto the ground now drawn; the instance buffers still hold this view's batches.
        glUseProgram(m.shadow);
        glUniformMatrix4fv(m.uShadowViewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
        glUniform3fv(m.uShadowSun, 1, glm::value_ptr(sunDir));
        glUniform1f(m.uShadowGround, 0.06f);  // above thin road slabs
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -4);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 0, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        for (int s = 0; s < kShapeCount; ++s) {
            if (m.batch[s].empty() || s == int(ShapeKind::Plane)) continue;
            glBindVertexArray(m.vao[s]);
            glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount[s], GLsizei(m.batch[s].size()));
            stats.shadowsDrawn += int(m.batch[s].size());
            ++stats.drawCalls;
        }
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    glUseProgram(m.sky);
    glm::mat4 viewRotProj = v.proj * glm::mat4(glm::mat3(v.view));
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

}  // namespace wf
