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
    // Lowest to highest. On software GL the fragments are most of a frame (a textured, lit,
    // shadowed pixel costs several times a flat one), so the cheaper levels draw the 3D pass
    // smaller and stretch it: the stretch is one flat pass, far less than what it saves. The
    // default level draws at half size: on two cores 2-3 ms a frame less than at 0.6, the look
    // all but the same under the stretch's filter. Level -1 is the default level, at the
    // window's own scale when it has one (`defaultScale` > 0).
    struct Row {
        float scale, reach, particles;
        bool perPixel;
        int shadowMap;
        float extent;
        bool fixedCasters;
        float detail;
    };
    static constexpr Row kRows[] = {
        {0.38f, 160, 0.25f, false, 0, 0, false, 35},
        {0.42f, 200, 0.4f, false, 0, 0, false, 45},
        {0.46f, 230, 0.55f, false, 512, 30, false, 60},
        {0.5f, 260, 0.7f, false, 768, 35, false, 75},
        {0.8f, 400, 0.85f, true, 1536, 50, true, 130},
        {1.0f, 600, 1.0f, true, 2048, 60, true, 200},
    };
    int i = std::clamp(level < 0 ? kDefaultLevel : level, 0, int(std::size(kRows)) - 1);
    const Row& r = kRows[i];
    float scale = level < 0 && defaultScale > 0 ? defaultScale : r.scale;
    return {scale,       r.reach,  r.particles,    r.perPixel,
            r.shadowMap, r.extent, r.fixedCasters, r.detail};
}

GlRenderer::Impl::~Impl() {
    // Without its context current a GL call reaches no context, or another one: leave the
    // objects to the driver rather than delete someone else's.
    if (!WF_EXPECTS(context && SDL_GL_GetCurrentContext() == context,
                    "the renderer's GL objects released without their context current"))
        return;
    for (auto& u : lit)
        if (u.program) glDeleteProgram(u.program);
    for (GLuint p : depth) glDeleteProgram(p);
    glDeleteTextures(1, &whiteTex);
    glDeleteBuffers(1, &shadowIbo);
    releaseShadowMap();
    releaseLampMap();
    glDeleteProgram(lampProgram);
    glDeleteVertexArrays(1, &lampVao);
    glDeleteBuffers(1, &lampQuad);
    glDeleteBuffers(1, &lampIbo);
    releaseModels();
    glDeleteProgram(sky);
    glDeleteProgram(weather);
    glDeleteProgram(upscale);
    glDeleteProgram(mapProgram);
    glDeleteVertexArrays(1, &upscaleVao);
    glDeleteVertexArrays(1, &weatherVao);
    glDeleteBuffers(1, &weatherVbo);
    glDeleteVertexArrays(kShapeCount, vao);
    glDeleteBuffers(kShapeCount, vbo);
    glDeleteBuffers(kShapeCount, ibo);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteBuffers(1, &skyVbo);
    for (auto& [k, c] : small) release(c);
    release(wide);
    releaseTarget();
    for (auto& [cam, t] : panelTargets) release(t);
    for (auto& [cam, c] : mapCaches) release(c.target);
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
    // Given as BGRA: Mesa then stores it in the window's own byte order.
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
        Log::error("the 3D pass's framebuffer is incomplete; drawing into the window's own",
                   "render");
        releaseTarget();
        return false;
    }
    fbW = w;
    fbH = h;
    fbExact = false;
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

void GlRenderer::setQuality(const RenderQuality& q) {
    setRenderScale(q.renderScale);
    setDrawDistance(q.drawDistance);
    setParticleShare(q.particles);
    perPixel_ = q.perPixel;
    shadowMapSize_ = std::clamp(q.shadowMap, 0, 4096);
    shadowFixedCasters_ = q.fixedCasters;
    detailDistance_ = std::isfinite(q.detailDistance) ? std::max(q.detailDistance, 0.0f) : 75.0f;
    shadowExtent_ =
        std::clamp(std::isfinite(q.shadowExtent) ? q.shadowExtent : 40.0f, 5.0f, 200.0f);
}

void GlRenderer::setParticleShare(float share) {
    particleShare_ = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 1.0f;
}

bool GlRenderer::init(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->context = SDL_GL_GetCurrentContext();
    for (int variant = 0; variant < kLitVariants; ++variant) {
        if (!litVariantExists(variant)) continue;
        GLuint p = litProgram(variant, error);
        if (!p) return false;
        impl->lit[variant] = Impl::litUniforms(p);
    }
    {
        const unsigned char white[4] = {255, 255, 255, 255};
        impl->whiteTex = uploadTexture(1, 1, white, true);
    }
    if (!impl->initShadowMap(error)) return false;
    if (!impl->initLampMap(error)) return false;
    glGenBuffers(1, &impl->shadowIbo);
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
    impl->uViewRotProj = glGetUniformLocation(impl->sky, "uViewRotProj");
    impl->upscale = program(kUpscaleVS, kUpscaleFS, error);
    if (!impl->upscale) return false;
    glUseProgram(impl->upscale);
    glUniform1i(glGetUniformLocation(impl->upscale, "uImage"), 0);
    impl->uUpscaleRects = glGetUniformLocation(impl->upscale, "uRects");
    glUseProgram(0);
    glGenVertexArrays(1, &impl->upscaleVao);
    impl->mapProgram = program(kMapVS, kUpscaleFS, error);
    if (!impl->mapProgram) return false;
    glUseProgram(impl->mapProgram);
    glUniform1i(glGetUniformLocation(impl->mapProgram, "uImage"), 0);
    glUseProgram(0);
    impl->uMapViewProj = glGetUniformLocation(impl->mapProgram, "uViewProj");
    impl->uMapCacheViewProj = glGetUniformLocation(impl->mapProgram, "uCacheViewProj");
    impl->uMapArea = glGetUniformLocation(impl->mapProgram, "uArea");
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
    v.finish();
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
    f.perPixel = perPixel_;
    prepareSky(engine, f);
    View main = viewThrough(Camera::active(engine), float(width) / float(height), drawDistance_);
    m.lastEye = main.eye;
    m.haveEye = true;
    prepareLight(engine, f, main);
    drawLampMap(f, stats_);
    stats_.lamps = int(f.light.lamps.size());
    // Panel views (mirrors, minimap) go without the shadow map: small, and they would need
    // their own.
    drawPanelViews(engine, f, width, height);
    // A moonlit night's sun is too faint for its shadow to show (a few levels of 255 on the
    // darkest colours): no map, and no lookups, then.
    const glm::vec3& sun = f.light.sunColor;
    if (shadowMapSize_ > 0 && std::max({sun.r, sun.g, sun.b}) >= 0.15f)
        drawShadowMap(main, f, stats_);

    // --- the screen, through the active camera, into the target (scaled or not: the window's
    // own framebuffer has no depth) ---
    int w = std::max(1, int(std::lround(float(width) * scale_)));
    int h = std::max(1, int(std::lround(float(height) * scale_)));
    bool scaled = m.ensureTarget(w, h);
    if (!scaled) {
        w = width;
        h = height;
    }
    // Texel for texel, nearest sampling gives the same picture without the filter's cost.
    if (scaled && m.fbExact != (w == width && h == height)) {
        m.fbExact = !m.fbExact;
        GLint filter = m.fbExact ? GL_NEAREST : GL_LINEAR;
        glBindTexture(GL_TEXTURE_2D, m.colorTex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Under an opaque panel at the bottom nothing of the world shows: those rows are left out
    // of the 3D pass and of the stretch (two rows fewer in the target, for the filter's reach).
    // Nor is the image stretched under the other opaque panels, nor under a camera picture
    // drawn this frame.
    int covered = std::min(coveredBottom_, height - 1);
    m.cover.clear();
    if (covered > 0) m.cover.push_back({0, height - covered, width, height});
    for (const CoveredRect& c : coveredRects_) {
        bool drawn = !c.view || std::any_of(panels_.begin(), panels_.end(),
                                            [&](const PanelView& v) { return v.panel == c.view; });
        if (drawn) m.cover.push_back(c.rect);
    }
    viewSkipRows_ = scaled ? std::max(0, int(float(covered) * float(h) / float(height)) - 2) : 0;
    drawView(main, f, scaled ? m.fbo : 0, w, h, stats_, f.shadowMap);
    drawWeather(engine, main);
    viewSkipRows_ = 0;
    glDisable(GL_SCISSOR_TEST);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    if (scaled) {
        // Quads sampling the scaled image, without depth or blending; a framebuffer blit or a
        // single big triangle costs about a third more. On Mesa 22.3 no rectangle fast path
        // takes it: it costs its fragments like any other pass.
        std::vector<PixelRect> shown = uncoveredRects(width, height, m.cover);
        if (int(shown.size()) > Impl::kStretchRects)  // a UI of many panels: only the strip
            shown = uncoveredRects(width, height, {{0, height - covered, width, height}});
        float rects[Impl::kStretchRects * 4];
        for (size_t i = 0; i < shown.size(); ++i) {
            const PixelRect& r = shown[i];
            float* q = rects + 4 * i;
            q[0] = float(r.x0) / float(width);
            q[1] = 1 - float(r.y1) / float(height);
            q[2] = float(r.x1) / float(width);
            q[3] = 1 - float(r.y0) / float(height);
        }
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glUseProgram(m.upscale);
        glUniform4fv(m.uUpscaleRects, GLsizei(shown.size()), rects);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m.colorTex);
        glBindVertexArray(m.upscaleVao);
        if (!shown.empty()) glDrawArrays(GL_TRIANGLES, 0, GLsizei(6 * shown.size()));
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDepthMask(GL_TRUE);
        ++stats_.drawCalls;
    }
}

void GlRenderer::drawView(const View& v, const Frame& f, unsigned fbo, int w, int h,
                          RenderStats& stats, bool shadows, Layer layer) {
    Impl& m = *impl_;
    const glm::vec3 eye = v.eye;
    const float reach = v.reach;
    const auto& planes = v.planes;

    for (auto& b : m.batch) b.clear();
    for (const Impl::Moving& mv : m.moving) {
        if (layer == Layer::Fixed) break;
        if (mv.mapOnly && !v.map) continue;
        if (!v.sees(mv.centre, mv.radius)) {
            ++stats.instancesCulled;
            continue;
        }
        m.batch[mv.kind].push_back(mv.inst);
    }
    for (const Impl::ModelItem* item : m.modelList) {
        if (!(item->far || (v.modelsAsBoxes && item->boxed)) || !Impl::inLayer(*item, layer))
            continue;
        if (v.sees(item->centre, item->radius))
            m.batch[int(ShapeKind::Box)].push_back({item->impostor, item->farColor});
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
    glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel the world leaves
    // After the clear: a clear inside a scissor is drawn as a quad, not filled.
    if (viewSkipRows_ > 0 && viewSkipRows_ < h) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, viewSkipRows_, w, h - viewSkipRows_);
    }

    const Impl::LitUniforms& inst =
        m.litFor(f.perPixel, shadows, false, false, !f.light.lamps.empty());
    const Impl::LitUniforms& merged =
        m.litFor(f.perPixel, shadows, false, true, !f.light.lamps.empty());
    // Where only moving things cast, the patches of what stands (houses, props) take no shadow
    // lookups; the wide ones (road, ground) do.
    const bool standingShadowed = shadows && shadowFixedCasters_;
    const Impl::LitUniforms& standing =
        m.litFor(f.perPixel, standingShadowed, false, true, !f.light.lamps.empty());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? m.shadowTex : 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, f.light.lamps.empty() ? 0 : m.lampTex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.whiteTex);

    // Moving things first: the bus in front of the chase camera hides the most.
    Impl::setLight(inst, f.light, v.viewProj, eye, shadows);
    for (int s = 0; s < kShapeCount; ++s) {
        auto& b = m.batch[s];
        if (b.empty()) continue;
        m.sorted.clear();
        for (auto& in : b) m.sorted.push_back({glm::length(glm::vec3(in.model[3]) - eye), in});
        std::sort(m.sorted.begin(), m.sorted.end(),
                  [](const auto& a, const auto& c) { return a.first < c.first; });
        for (size_t i = 0; i < b.size(); ++i) b[i] = m.sorted[i].second;
        glBindVertexArray(m.vao[s]);
        glBindBuffer(GL_ARRAY_BUFFER, m.ibo[s]);
        auto bytes = GLsizeiptr(b.size() * sizeof(Instance));
        // A fresh store each time: writing into the one an earlier view of this frame drew
        // from (the minimap's) makes llvmpipe wait until that view is rasterised.
        m.iboBytes[s] = std::max({bytes, m.iboBytes[s], GLsizeiptr(64 * sizeof(Instance))});
        glBufferData(GL_ARRAY_BUFFER, m.iboBytes[s], nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, b.data());
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount[s], GLsizei(b.size()));
        stats.instancesDrawn += int(b.size());
        ++stats.drawCalls;
        stats.triangles += long(m.vertexCount[s] / 3) * long(b.size());
    }
    drawModels(v, f, stats, false, shadows, layer);

    // Fixed things by patch, near to far; the wide ones (road, ground) after what stands on them.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.whiteTex);
    auto drawChunks = [&](const std::vector<const Impl::Chunk*>& set, bool countObjects) {
        m.visible.clear();
        for (const Impl::Chunk* chunk : set) {
            const Impl::Chunk& c = *chunk;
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
        // Patches in the shared buffer go in multi-draws, each as far as the next flush.
        auto flushShared = [&] {
            if (m.wideCounts.empty()) return;
            glBindVertexArray(m.wide.vao);
            glMultiDrawElementsBaseVertex(GL_TRIANGLES, m.wideCounts.data(), m.wide.indexType,
                                          m.wideFirsts.data(), GLsizei(m.wideCounts.size()),
                                          m.wideBases.data());
            ++stats.drawCalls;
            m.drew(int(m.wideCounts.size()));
            m.wideCounts.clear();
            m.wideFirsts.clear();
            m.wideBases.clear();
        };
        for (auto& [d, c] : m.visible) {
            ++stats.chunksDrawn;
            stats.triangles += c->count / 3;
            if (countObjects) stats.instancesDrawn += c->objects;
            if (c->vao) {
                Impl::draw(*c);
                m.drew();
                ++stats.drawCalls;
                continue;
            }
            m.wideCounts.push_back(c->count);
            m.wideFirsts.push_back(reinterpret_cast<const void*>(c->firstByte));
            m.wideBases.push_back(c->baseVertex);
            if (m.drawsSinceFlush + int(m.wideCounts.size()) >= Impl::kDrawsPerFlush) flushShared();
        }
        flushShared();
    };
    if (layer != Layer::Moving) {
        Impl::setLight(standing, f.light, v.viewProj, eye, standingShadowed);
        drawChunks(m.smallList, true);
        Impl::setLight(merged, f.light, v.viewProj, eye, shadows);
        drawChunks(m.largeList, false);
    }

    // Glass last, over what it shows, without hiding what is behind other glass. The target
    // keeps its alpha: a mirror's or a map's picture is opaque in its panel.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    drawModels(v, f, stats, true, shadows, layer);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    if (layer == Layer::All) drawSky(v, stats);
}

}  // namespace wf
