// Shadows: the sun's shadow map, a square of the ground around the eye seen from the sun, into
// which everything that stands up (moving shapes, models, the merged patches of houses and
// props) writes its depth; the lit shader compares against it per pixel. The flat ground and
// roads never cast, so they cannot shadow themselves. Only casters whose shadow can reach the
// view are drawn, and only over the part of the square they cover, at the square's own texels:
// on software GL clearing and storing the whole square cost more than its few casters, and
// lookups that fall outside the map skip the fetch.
#include <algorithm>
#include <cmath>

#include "frontend/gl_internal.h"
#include "platform/render/renderer.h"

namespace wf {

namespace gl {

const char* const kDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
#ifdef MERGED
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * vec4(aPos, 1.0); }
#elif defined(PALETTE)
layout(location = 3) in vec2 aPart;  // node, material
uniform samplerBuffer uPalette;
uniform int uPaletteFirst;
uniform int uPaletteStride;
uniform mat4 uLightViewProj;
void main() {
    int at = uPaletteFirst + gl_InstanceID * uPaletteStride + int(aPart.x) * 3;
    mat4 iModel = transpose(mat4(texelFetch(uPalette, at), texelFetch(uPalette, at + 1),
                                 texelFetch(uPalette, at + 2), vec4(0.0, 0.0, 0.0, 1.0)));
    gl_Position = uLightViewProj * (iModel * vec4(aPos, 1.0));
}
#else
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (iModel * vec4(aPos, 1.0)); }
#endif
)";

const char* const kDepthFS = R"(#version 330 core
void main() {}
)";

}  // namespace gl

bool GlRenderer::Impl::initShadowMap(std::string& error) {
    const std::string builds[] = {kDepthVS, std::string(kDepthVS).insert(18, "#define MERGED 1\n"),
                                  std::string(kDepthVS).insert(18, "#define PALETTE 1\n")};
    for (int i = 0; i < 3; ++i) {
        depth[i] = program(builds[i].c_str(), kDepthFS, error);
        if (!depth[i]) return false;
        uDepthViewProj[i] = glGetUniformLocation(depth[i], "uLightViewProj");
    }
    uDepthPaletteFirst = glGetUniformLocation(depth[2], "uPaletteFirst");
    uDepthPaletteStride = glGetUniformLocation(depth[2], "uPaletteStride");
    glUseProgram(depth[2]);
    glUniform1i(glGetUniformLocation(depth[2], "uPalette"), 3);
    glUseProgram(0);
    return true;
}

bool GlRenderer::Impl::ensureShadowMap(int size, bool soft) {
    if (shadowSoft != soft) {
        releaseShadowMap();
        shadowSoft = soft;
    }
    ShadowTarget& t = shadowTargets[size];
    if (t.fbo) return true;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering with the compare gives four taps blended, soft edges at four times the
    // cost of one; the quality level says which.
    GLint filter = shadowSoft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Outside the map the border's far depth reads as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.tex);
        shadowTargets.erase(size);
        return false;
    }
    return true;
}

void GlRenderer::Impl::releaseShadowMap() {
    for (auto& [size, t] : shadowTargets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.tex);
    }
    shadowTargets.clear();
    shadowTex = 0;
}

void GlRenderer::drawShadowMap(const View& v, Frame& f, RenderStats& stats) {
    Impl& m = *impl_;
    f.shadowMap = false;
    if (shadowMapSize_ <= 0) return;
    if (m.shadowLimit != shadowMapSize_) {  // a new quality level: the old sizes go
        m.releaseShadowMap();
        m.shadowLimit = shadowMapSize_;
    }
    const glm::vec3 sun = f.light.sunDir;
    // The square sits mostly ahead of the eye, where the player looks.
    glm::vec3 fwd = glm::vec3(glm::inverse(v.view)[2]);
    glm::vec2 flat{fwd.x, fwd.z};
    flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) : glm::vec2(0, 1);
    const float half = shadowExtent_;
    glm::vec3 centre{v.eye.x + flat.x * half * 0.6f, 0, v.eye.z + flat.y * half * 0.6f};
    glm::vec3 up = std::abs(sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAtLH(centre - sun * 150.0f, centre, up);
    // Whole texels only, so the shadows' edges do not crawl as the eye moves.
    const int texels = shadowMapSize_;
    float texel = 2 * half / float(texels);
    glm::vec4 o = lightView * glm::vec4(0, 0, 0, 1);
    lightView = glm::translate(glm::mat4(1), glm::vec3(std::round(o.x / texel) * texel - o.x,
                                                       std::round(o.y / texel) * texel - o.y, 0)) *
                lightView;
    // What can throw a shadow into the square: within its reach from the square's middle.
    const float reach = half * 1.5f;
    auto inReach = [&](glm::vec3 c, float r) {
        return std::abs(c.x - centre.x) - r < reach && std::abs(c.z - centre.z) - r < reach;
    };
    // ... and whose shadow can show at all: the caster's sphere swept along the sunlight down
    // to the lowest ground must cross the view. What throws its shadow behind the camera or
    // off to the side is left out.
    float ground = 0;
    for (const auto* list : {&m.largeList, &m.smallList})
        for (const Impl::Chunk* c : *list) ground = std::min(ground, c->lo.y);
    const float down = std::max(-sun.y, 0.05f);
    const float margin = 2 * texel + 0.05f;
    auto shows = [&](glm::vec3 c, float r) {
        glm::vec3 end = c + sun * (std::max(c.y + r - ground, 0.0f) / down);
        r += margin;
        for (const glm::vec4& p : v.planes) {
            glm::vec3 n(p);
            if (glm::dot(n, c) + p.w < -r && glm::dot(n, end) + p.w < -r) return false;
        }
        return true;
    };
    // Where the casters fall across the sun's view (light-view x and y, metres): the map is
    // drawn only over that, at the same texels the whole square would have.
    glm::vec2 lo(1e30f), hi(-1e30f);
    auto covers = [&](glm::vec3 c, glm::vec2 e) {
        glm::vec2 p = glm::vec2(lightView * glm::vec4(c, 1));
        lo = glm::min(lo, p - e);
        hi = glm::max(hi, p + e);
    };
    // A box's extent across the sun's view: its half sides turned by the light's rotation.
    auto across = [&](glm::vec3 half) {
        glm::vec2 e{0};
        for (int axis = 0; axis < 3; ++axis) e += glm::abs(glm::vec2(lightView[axis])) * half[axis];
        return e;
    };

    // Moving shapes, by kind.
    for (auto& b : m.shadowBatch) b.clear();
    for (const Impl::Moving& mv : m.moving)
        if (mv.casts && mv.kind != int(ShapeKind::Plane) && inReach(mv.centre, mv.radius) &&
            shows(mv.centre, mv.radius)) {
            m.shadowBatch[mv.kind].push_back(mv.inst);
            covers(mv.centre, glm::vec2(mv.radius));
        }
    // Models: every primitive of every model in reach, one upload.
    m.shadowUpload.clear();
    m.shadowRanges.clear();
    for (int p : m.shadowPrims) m.primShadow[size_t(p)].clear();
    m.shadowPrims.clear();
    m.primShadow.resize(m.prims.size());
    // Models that stand (houses, shops, traffic lights that only change their lamps) cast only
    // where fixed things cast at all.
    for (int key : m.wholeShadowUsed) m.wholeShadow[size_t(key)].clear();
    m.wholeShadowUsed.clear();
    m.wholeShadow.resize(m.prims.size());
    for (const Impl::ModelItem* item : m.modelList) {
        if (item->far || !item->casts || (!item->travels && !shadowFixedCasters_)) continue;
        if (!inReach(item->centre, item->radius) || !shows(item->centre, item->radius)) continue;
        bool drawn = false;
        const bool whole = item->whole >= 0;
        if (whole) {  // its parts in the model's palette prims (the opaque ones)
            auto& b = m.wholeShadow[size_t(item->whole)];
            if (b.empty()) m.wholeShadowUsed.push_back(item->whole);
            b.push_back(item);
            for (int p : m.prims[size_t(item->whole)].group)
                drawn |= !m.prims[size_t(p)].transparent;
        }
        for (const auto& d : item->draws) {
            const Impl::GpuPrim& gp = m.prims[size_t(d.prim)];
            if (gp.transparent || (whole && gp.inWhole)) continue;  // glass lets the sun through
            auto& b = m.primShadow[size_t(d.prim)];
            if (b.empty()) m.shadowPrims.push_back(d.prim);
            b.push_back(d.inst);
            drawn = true;
        }
        if (drawn) covers(item->centre, glm::vec2(item->radius));
        ++stats.shadowsDrawn;
    }
    for (int p : m.shadowPrims) {
        auto& b = m.primShadow[size_t(p)];
        m.shadowRanges.push_back(
            {p, GLintptr(m.shadowUpload.size() * sizeof(Instance)), GLsizei(b.size())});
        m.shadowUpload.insert(m.shadowUpload.end(), b.begin(), b.end());
    }
    // Merged patches of things that stand (houses, posts, parked buses); never the wide ground.
    m.shadowChunks.clear();
    if (shadowFixedCasters_)
        for (const Impl::Chunk* c : m.smallList) {
            glm::vec3 mid = (c->lo + c->hi) * 0.5f;
            float r = 0.5f * glm::length(c->hi - c->lo);
            if (!inReach(mid, r) || c->hi.y < 0.3f || !shows(mid, r)) continue;
            m.shadowChunks.push_back(c);
            covers(mid, across((c->hi - c->lo) * 0.5f));
        }
    // Nothing casts: every lookup would read as lit, so there are none.
    if (lo.x > hi.x) return;

    // The smallest of a few sizes (in steps of 128 texels) that holds the casters' extent, two
    // texels wider on each side for the lookups' reach (the texel a point falls in, or the
    // four around it); the whole square when they spread over most of it.
    auto index = [&](float x) { return (x + half) / texel; };
    int i0 = std::clamp(int(std::floor(index(lo.x))) - 3, 0, texels);
    int i1 = std::clamp(int(std::ceil(index(hi.x))) + 3, 0, texels);
    int j0 = std::clamp(int(std::floor(index(lo.y))) - 3, 0, texels);
    int j1 = std::clamp(int(std::ceil(index(hi.y))) + 3, 0, texels);
    if (i1 <= i0 || j1 <= j0) return;  // all of it outside the square
    int side = std::min(texels, (std::max(i1 - i0, j1 - j0) + 127) / 128 * 128);
    int a = std::clamp(i0 - (side - (i1 - i0)) / 2, 0, texels - side);
    int b = std::clamp(j0 - (side - (j1 - j0)) / 2, 0, texels - side);
    if (!m.ensureShadowMap(side, perPixel_)) return;
    const Impl::ShadowTarget& target = m.shadowTargets[side];
    m.shadowTex = target.tex;
    float left = -half + float(a) * texel, bottom = -half + float(b) * texel;
    float extent = float(side) * texel;
    glm::mat4 lightProj =
        glm::orthoLH_NO(left, left + extent, bottom, bottom + extent, 1.0f, 300.0f);
    glm::mat4 lightViewProj = lightProj * lightView;
    glm::mat4 bias =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    f.light.shadowMat = bias * lightViewProj;

    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, side, side);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Back faces into the map: a lit face then never shadows itself.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);

    // Moving shapes through the shadow's own instance buffer.
    glUseProgram(m.depth[0]);
    glUniformMatrix4fv(m.uDepthViewProj[0], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (int s = 0; s < kShapeCount; ++s) {
        auto& batch = m.shadowBatch[s];
        if (batch.empty()) continue;
        glBindVertexArray(m.vao[s]);
        glBindBuffer(GL_ARRAY_BUFFER, m.shadowIbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.size() * sizeof(Instance)), batch.data(),
                     GL_STREAM_DRAW);
        instanceLayout(0);
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount[s], GLsizei(batch.size()));
        // Back to the shape's own instance buffer for the views.
        glBindBuffer(GL_ARRAY_BUFFER, m.ibo[s]);
        instanceLayout(0);
        stats.shadowsDrawn += int(batch.size());
        ++stats.drawCalls;
        stats.shadowTriangles += long(m.vertexCount[s] / 3) * long(batch.size());
    }
    if (!m.shadowUpload.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, m.shadowIbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.shadowUpload.size() * sizeof(Instance)),
                     m.shadowUpload.data(), GL_STREAM_DRAW);
        for (auto& [p, offset, n] : m.shadowRanges) {
            const Impl::GpuPrim& gp = m.prims[size_t(p)];
            glBindVertexArray(gp.vao);
            instanceLayout(offset);
            glDrawElementsInstanced(GL_TRIANGLES, gp.count, GL_UNSIGNED_INT, nullptr, n);
            ++stats.drawCalls;
            stats.shadowTriangles += long(gp.count / 3) * n;
        }
    }
    if (!m.wholeShadowUsed.empty()) {
        // Whole models: each instance's node matrices once, every opaque palette prim of its
        // model posed by them.
        m.paletteUpload.clear();
        m.wholeShadowFirst.clear();
        for (int key : m.wholeShadowUsed) {
            m.wholeShadowFirst.push_back(GLint(m.paletteUpload.size()));
            for (const Impl::ModelItem* item : m.wholeShadow[size_t(key)])
                m.paletteUpload.insert(m.paletteUpload.end(), item->palette.begin(),
                                       item->palette.end());
        }
        m.uploadPalette();
        glUseProgram(m.depth[2]);
        glUniformMatrix4fv(m.uDepthViewProj[2], 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_BUFFER, m.paletteTex);
        glActiveTexture(GL_TEXTURE0);
        for (size_t i = 0; i < m.wholeShadowUsed.size(); ++i) {
            const auto& items = m.wholeShadow[size_t(m.wholeShadowUsed[i])];
            auto n = GLsizei(items.size());
            glUniform1i(m.uDepthPaletteFirst, m.wholeShadowFirst[i]);
            glUniform1i(m.uDepthPaletteStride, GLint(items[0]->palette.size()));
            for (int p : m.prims[size_t(m.wholeShadowUsed[i])].group) {
                const Impl::GpuPrim& gp = m.prims[size_t(p)];
                if (gp.transparent) continue;
                glBindVertexArray(gp.vao);
                glDrawElementsInstanced(GL_TRIANGLES, gp.count, GL_UNSIGNED_INT, nullptr, n);
                ++stats.drawCalls;
                stats.shadowTriangles += long(gp.count / 3) * n;
            }
        }
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    if (!m.shadowChunks.empty()) {
        glUseProgram(m.depth[1]);
        glUniformMatrix4fv(m.uDepthViewProj[1], 1, GL_FALSE, glm::value_ptr(lightViewProj));
        for (const Impl::Chunk* c : m.shadowChunks) {
            Impl::draw(*c);
            ++stats.drawCalls;
            stats.shadowTriangles += c->count / 3;
        }
    }
    glBindVertexArray(0);
    glCullFace(GL_BACK);
    f.shadowMap = true;
}

}  // namespace wf
