// GlRenderer: flat-shaded low-poly shapes, into the window or a scaled framebuffer. llvmpipe is
// fill-bound, so every pixel is as cheap as it can be: light and fog are worked out per vertex and
// the fragment only writes its colour. Things that do not move are merged at scene load into one
// vertex buffer per patch of ground, so the street costs a few draw calls, culled by patch;
// moving things are instanced. Everything goes front to back and the sky comes last, onto
// what is left. This file holds the frame loop; meshes, shaders, sky and particles, shadows and
// panel views have their own gl_*.cpp.
#include "frontend/gl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "frontend/gl_internal.h"
#include "platform/core/contract.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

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

GlRenderer::Impl::~Impl() {
    // Without its context current a GL call reaches no context, or another one: leave the
    // objects to the driver rather than delete someone else's.
    if (!WF_EXPECTS(context && SDL_GL_GetCurrentContext() == context,
                    "the renderer's GL objects released without their context current"))
        return;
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

void GlRenderer::Impl::releaseTarget() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colorTex) glDeleteTextures(1, &colorTex);
    if (depthRb) glDeleteRenderbuffers(1, &depthRb);
    fbo = colorTex = depthRb = 0;
    fbW = fbH = 0;
}

bool GlRenderer::Impl::ensureTarget(int w, int h) {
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
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthRb);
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

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

void GlRenderer::release() {
    impl_.reset();
}

void GlRenderer::setRenderScale(float s) {
    scale_ = std::clamp(std::isfinite(s) ? s : 1.0f, 0.25f, 1.0f);
}

void GlRenderer::setDrawDistance(float metres) {
    drawDistance_ = std::isfinite(metres) ? std::max(metres, 10.0f) : 600.0f;
}

void GlRenderer::setParticleShare(float share) {
    particleShare_ = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 1.0f;
}

bool GlRenderer::init(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->context = SDL_GL_GetCurrentContext();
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
    if (!impl->initWeather(error)) return false;
    impl_ = std::move(impl);
    return true;
}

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

void GlRenderer::render(Engine& engine, int width, int height) {
    stats_ = {};
    panels_.clear();
    if (!impl_ || width <= 0 || height <= 0) return;
    Impl& m = *impl_;
    collectRenderers(engine);

    Frame f;
    f.look = &RenderSettings::of(engine);
    prepareSky(f);

    drawPanelViews(engine, f, width, height);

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
        for (auto& inst : b)
            m.sorted.push_back({glm::length(glm::vec3(inst.model[3]) - eye), inst});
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
                glm::vec3 far{n.x >= 0 ? c.hi.x : c.lo.x, n.y >= 0 ? c.hi.y : c.lo.y,
                              n.z >= 0 ? c.hi.z : c.lo.z};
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
    if (shadows) drawShadows(v, sunDir, stats);

    drawSky(v, stats);
}

}  // namespace wf
