// GlRenderer: flat-shaded low-poly shapes, instanced by shape, drawn front to back into a
// scaled framebuffer; the sky fills only what geometry left uncovered. llvmpipe is fill-bound,
// so every choice here keeps pixels cheap: lighting per vertex, one fog term per pixel.
#include "frontend/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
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

namespace wf {

namespace {

constexpr int kShapeCount = 5;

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

const char* kWorldVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
out vec3 vColor;
out vec3 vWorld;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vec3 n = normalize(transpose(inverse(mat3(iModel))) * aNormal);
    float diffuse = max(dot(n, -uSunDir), 0.0);
    vColor = iColor.rgb * (uAmbient + uSunColor * diffuse);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)";

const char* kWorldFS = R"(#version 330 core
in vec3 vColor;
in vec3 vWorld;
uniform vec3 uEye;
uniform float uFogDensity;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    float d = length(vWorld - uEye) * uFogDensity;
    float f = exp(-d * d);
    fragColor = vec4(mix(uFogColor, vColor, f), 1.0);
}
)";

// One triangle over the screen at the far plane; only uncovered pixels pass the depth test.
const char* kSkyVS = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFS = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6))
                          : mix(uHorizon, uGround, min(-dir.y * 4.0, 1.0));
    fragColor = vec4(c, 1.0);
}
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

}  // namespace

struct GlRenderer::Impl {
    GLuint world = 0, sky = 0;
    GLuint vao[kShapeCount] = {}, vbo[kShapeCount] = {}, ibo[kShapeCount] = {};
    GLsizei vertexCount[kShapeCount] = {};
    GLuint skyVao = 0;
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int fbW = 0, fbH = 0;
    std::vector<Instance> batch[kShapeCount];
    std::vector<std::pair<float, Instance>> sorted;
    GLint uViewProj = -1, uSunDir = -1, uSunColor = -1, uAmbient = -1, uEye = -1, uFogDensity = -1,
          uFogColor = -1;
    GLint uInvViewProj = -1, uZenith = -1, uHorizon = -1, uGround = -1;

    ~Impl() {
        glDeleteProgram(world);
        glDeleteProgram(sky);
        glDeleteVertexArrays(kShapeCount, vao);
        glDeleteBuffers(kShapeCount, vbo);
        glDeleteBuffers(kShapeCount, ibo);
        glDeleteVertexArrays(1, &skyVao);
        releaseTarget();
    }

    void releaseTarget() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colorRb) glDeleteRenderbuffers(1, &colorRb);
        if (depthRb) glDeleteRenderbuffers(1, &depthRb);
        fbo = colorRb = depthRb = 0;
        fbW = fbH = 0;
    }

    bool ensureTarget(int w, int h) {
        if (fbo && fbW == w && fbH == h) return true;
        releaseTarget();
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colorRb);
        glGenRenderbuffers(1, &depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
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

    void upload(int shape, const std::vector<Vertex>& mesh) {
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
    }
};

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

void GlRenderer::setRenderScale(float s) { scale_ = std::clamp(std::isfinite(s) ? s : 1.0f, 0.25f, 1.0f); }

bool GlRenderer::init(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->world = program(kWorldVS, kWorldFS, error);
    if (!impl->world) return false;
    impl->sky = program(kSkyVS, kSkyFS, error);
    if (!impl->sky) return false;
    glGenVertexArrays(kShapeCount, impl->vao);
    glGenBuffers(kShapeCount, impl->vbo);
    glGenBuffers(kShapeCount, impl->ibo);
    glGenVertexArrays(1, &impl->skyVao);
    impl->upload(int(ShapeKind::Box), boxMesh());
    impl->upload(int(ShapeKind::Cylinder), cylinderMesh());
    impl->upload(int(ShapeKind::Sphere), roundMesh(0));
    impl->upload(int(ShapeKind::Capsule), roundMesh(1));
    impl->upload(int(ShapeKind::Plane), planeMesh());

    GLuint w = impl->world;
    impl->uViewProj = glGetUniformLocation(w, "uViewProj");
    impl->uSunDir = glGetUniformLocation(w, "uSunDir");
    impl->uSunColor = glGetUniformLocation(w, "uSunColor");
    impl->uAmbient = glGetUniformLocation(w, "uAmbient");
    impl->uEye = glGetUniformLocation(w, "uEye");
    impl->uFogDensity = glGetUniformLocation(w, "uFogDensity");
    impl->uFogColor = glGetUniformLocation(w, "uFogColor");
    GLuint s = impl->sky;
    impl->uInvViewProj = glGetUniformLocation(s, "uInvViewProj");
    impl->uZenith = glGetUniformLocation(s, "uZenith");
    impl->uHorizon = glGetUniformLocation(s, "uHorizon");
    impl->uGround = glGetUniformLocation(s, "uGround");
    impl_ = std::move(impl);
    return true;
}

void GlRenderer::render(Engine& engine, int width, int height) {
    stats_ = {};
    if (!impl_ || width <= 0 || height <= 0) return;
    Impl& m = *impl_;

    // --- the view ---
    Camera* cam = Camera::active(engine);
    glm::vec3 eye{0, 3, -10}, fwd{0, -0.15f, 1}, up{0, 1, 0};
    float fov = 60, nearClip = 0.3f, farClip = 1000;
    if (cam) {
        SceneObject& o = cam->object();
        Quat q = o.rotation();
        eye = toGlm(o.position());
        fwd = toGlm(q * Vec3{0, 0, 1});
        up = toGlm(q * Vec3{0, 1, 0});
        fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
        nearClip = std::max(cam->nearClip, 0.01f);
        farClip = std::max(cam->farClip, nearClip + 0.1f);
    }
    float reach = std::min(farClip, drawDistance_);
    // The scene's coordinates are left-handed (+z forward, +x right), so are these matrices.
    glm::mat4 view = glm::lookAtLH(eye, eye + glm::normalize(fwd), up);
    glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(fov), float(width) / float(height),
                                           nearClip, reach);
    glm::mat4 viewProj = proj * view;

    // --- what to draw: frustum and distance culling, then front to back per shape ---
    std::array<glm::vec4, 6> planes;
    {
        glm::mat4 t = glm::transpose(viewProj);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    for (auto& b : m.batch) b.clear();
    engine.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            auto* r = dynamic_cast<Renderer*>(c.get());
            if (!r || !r->enabled()) continue;
            glm::vec3 scale = toGlm(o.lossyScale()) * toGlm(r->size);
            Quat q = o.rotation();
            glm::mat4 model = glm::translate(glm::mat4(1), toGlm(o.position()));
            model *= glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
            model = glm::scale(model, toGlm(o.lossyScale()));
            model = glm::translate(model, toGlm(r->offset));
            glm::vec3 shapeScale = toGlm(r->size);
            // The capsule mesh is two units tall so that size.y is its whole height.
            if (r->kind() == ShapeKind::Capsule) shapeScale.y *= 0.5f;
            model = glm::scale(model, shapeScale);
            glm::vec3 centre = glm::vec3(model[3]);
            float radius = 0.5f * glm::length(scale) + 1e-3f;
            bool visible = glm::length(centre - eye) - radius <= reach;
            for (auto& p : planes)
                if (visible && glm::dot(glm::vec3(p), centre) + p.w < -radius) visible = false;
            if (!visible) {
                ++stats_.instancesCulled;
                continue;
            }
            m.batch[int(r->kind())].push_back({model, {r->color.r, r->color.g, r->color.b, 1}});
        }
    });

    // --- the scaled target ---
    int w = std::max(1, int(std::lround(float(width) * scale_)));
    int h = std::max(1, int(std::lround(float(height) * scale_)));
    bool scaled = (w != width || h != height) && m.ensureTarget(w, h);
    if (!scaled) {
        w = width;
        h = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? m.fbo : 0);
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
    glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel the world leaves

    RenderSettings& look = RenderSettings::of(engine);
    Sky sky = skyFor(look.skybox);
    glm::vec3 fogColor{look.fogColor.r, look.fogColor.g, look.fogColor.b};
    if (look.fog) sky.horizon = glm::mix(sky.horizon, fogColor, 0.7f);

    glUseProgram(m.world);
    glUniformMatrix4fv(m.uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glm::vec3 sunDir = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));
    glUniform3fv(m.uSunDir, 1, glm::value_ptr(sunDir));
    glUniform3f(m.uSunColor, 0.75f, 0.72f, 0.65f);
    glUniform3f(m.uAmbient, look.ambient.r, look.ambient.g, look.ambient.b);
    glUniform3fv(m.uEye, 1, glm::value_ptr(eye));
    glUniform1f(m.uFogDensity, look.fog ? std::max(look.fogDensity, 0.0f) : 0.0f);
    glUniform3fv(m.uFogColor, 1, glm::value_ptr(fogColor));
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
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.size() * sizeof(Instance)), b.data(),
                     GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount[s], GLsizei(b.size()));
        stats_.instancesDrawn += int(b.size());
        ++stats_.drawCalls;
    }

    glUseProgram(m.sky);
    glm::mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(m.uInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(m.uZenith, 1, glm::value_ptr(sky.zenith));
    glUniform3fv(m.uHorizon, 1, glm::value_ptr(sky.horizon));
    glUniform3fv(m.uGround, 1, glm::value_ptr(sky.ground));
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);

    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace wf
