// Shadows: the sun's shadow map, a square of the ground around the eye seen from the sun, into
// which everything that stands up (moving shapes, models, the merged patches of houses and
// props) writes its depth; the lit shader compares against it per pixel. The flat ground and
// roads never cast, so they cannot shadow themselves.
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
    std::string merged = std::string(kDepthVS).insert(18, "#define MERGED 1\n");
    depth[0] = program(kDepthVS, kDepthFS, error);
    if (!depth[0]) return false;
    depth[1] = program(merged.c_str(), kDepthFS, error);
    if (!depth[1]) return false;
    for (int i = 0; i < 2; ++i)
        uDepthViewProj[i] = glGetUniformLocation(depth[i], "uLightViewProj");
    return true;
}

bool GlRenderer::Impl::ensureShadowMap(int size, bool soft) {
    if (shadowFbo && shadowSize == size && shadowSoft == soft) return true;
    shadowSoft = soft;
    releaseShadowMap();
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering with the compare gives four taps blended, soft edges at four times the
    // cost of one; the quality level says which.
    GLint filter = shadowSoft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Outside the square the border's far depth reads as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        releaseShadowMap();
        return false;
    }
    shadowSize = size;
    return true;
}

void GlRenderer::Impl::releaseShadowMap() {
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowFbo = shadowTex = 0;
    shadowSize = 0;
}

void GlRenderer::drawShadowMap(const View& v, Frame& f, RenderStats& stats) {
    Impl& m = *impl_;
    f.shadowMap = false;
    if (shadowMapSize_ <= 0 || !m.ensureShadowMap(shadowMapSize_, perPixel_)) return;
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
    float texel = 2 * half / float(shadowMapSize_);
    glm::vec4 o = lightView * glm::vec4(0, 0, 0, 1);
    lightView = glm::translate(glm::mat4(1), glm::vec3(std::round(o.x / texel) * texel - o.x,
                                                       std::round(o.y / texel) * texel - o.y, 0)) *
                lightView;
    glm::mat4 lightProj = glm::orthoLH_NO(-half, half, -half, half, 1.0f, 300.0f);
    glm::mat4 lightViewProj = lightProj * lightView;
    glm::mat4 bias =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    f.light.shadowMat = bias * lightViewProj;
    // What can throw a shadow into the square: within its reach from the square's middle.
    const float reach = half * 1.5f;
    auto inReach = [&](glm::vec3 c, float r) {
        return std::abs(c.x - centre.x) - r < reach && std::abs(c.z - centre.z) - r < reach;
    };

    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glViewport(0, 0, shadowMapSize_, shadowMapSize_);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Back faces into the map: a lit face then never shadows itself.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);

    // Moving shapes, by kind, through their instance buffers.
    glUseProgram(m.depth[0]);
    glUniformMatrix4fv(m.uDepthViewProj[0], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (auto& b : m.shadowBatch) b.clear();
    for (const Impl::Moving& mv : m.moving)
        if (mv.casts && mv.kind != int(ShapeKind::Plane) && inReach(mv.centre, mv.radius))
            m.shadowBatch[mv.kind].push_back(mv.inst);
    for (int s = 0; s < kShapeCount; ++s) {
        auto& b = m.shadowBatch[s];
        if (b.empty()) continue;
        glBindVertexArray(m.vao[s]);
        glBindBuffer(GL_ARRAY_BUFFER, m.shadowIbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.size() * sizeof(Instance)), b.data(),
                     GL_STREAM_DRAW);
        instanceLayout(0);
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount[s], GLsizei(b.size()));
        // Back to the shape's own instance buffer for the views.
        glBindBuffer(GL_ARRAY_BUFFER, m.ibo[s]);
        instanceLayout(0);
        stats.shadowsDrawn += int(b.size());
        ++stats.drawCalls;
        stats.shadowTriangles += long(m.vertexCount[s] / 3) * long(b.size());
    }
    // Models: every primitive of every model in reach, one upload.
    m.shadowUpload.clear();
    m.shadowRanges.clear();
    for (int p : m.shadowPrims) m.primShadow[size_t(p)].clear();
    m.shadowPrims.clear();
    m.primShadow.resize(m.prims.size());
    // Models that stand (houses, shops, traffic lights that only change their lamps) cast only
    // where fixed things cast at all.
    for (const Impl::ModelItem* item : m.modelList) {
        if (item->far || !item->casts || (!item->travels && !shadowFixedCasters_)) continue;
        if (!inReach(item->centre, item->radius)) continue;
        for (const auto& d : item->draws) {
            if (m.prims[size_t(d.prim)].transparent) continue;  // glass lets the sun through
            auto& b = m.primShadow[size_t(d.prim)];
            if (b.empty()) m.shadowPrims.push_back(d.prim);
            b.push_back(d.inst);
        }
        ++stats.shadowsDrawn;
    }
    for (int p : m.shadowPrims) {
        auto& b = m.primShadow[size_t(p)];
        m.shadowRanges.push_back(
            {p, GLintptr(m.shadowUpload.size() * sizeof(Instance)), GLsizei(b.size())});
        m.shadowUpload.insert(m.shadowUpload.end(), b.begin(), b.end());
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
    // Merged patches of things that stand (houses, posts, parked buses); never the wide ground.
    if (!shadowFixedCasters_) {
        glBindVertexArray(0);
        glCullFace(GL_BACK);
        f.shadowMap = true;
        return;
    }
    glUseProgram(m.depth[1]);
    glUniformMatrix4fv(m.uDepthViewProj[1], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (auto& [k, c] : m.small) {
        glm::vec3 mid = (c.lo + c.hi) * 0.5f;
        if (!inReach(mid, 0.5f * glm::length(c.hi - c.lo)) || c.hi.y < 0.3f) continue;
        Impl::draw(c);
        ++stats.drawCalls;
        stats.shadowTriangles += c.count / 3;
    }
    glBindVertexArray(0);
    glCullFace(GL_BACK);
    f.shadowMap = true;
}

}  // namespace wf
