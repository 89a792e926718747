// The lamp map: the light the lamps throw on the ground of a square around the eye, in a small
// texture that every lit pixel reads once by its world x and z. Each frame at night every lamp
// adds one quad over its pool, the light falling on the ground there worked out per texel
// (distance, cone, the angle it falls at); the alpha keeps the height of the lamp, the highest
// where pools overlap, above which the light fades out. So
// a street of lamps, the bus's headlights and the cars' lamps cost a pixel one fetch, and a
// few thousand texels each.
#include <algorithm>
#include <cstddef>

#include "frontend/gl_internal.h"
#include "platform/core/log.h"

namespace wf {

namespace gl {

namespace {

const char* const kLampMapVS = R"(#version 330 core
layout(location = 0) in vec2 aCorner;  // -1..1
layout(location = 1) in vec4 iPos;     // xyz, range
layout(location = 2) in vec4 iColor;   // rgb x intensity, the height of its ground
layout(location = 3) in vec4 iDir;     // spot axis, cos of half the cone (-2: a point light)
layout(location = 4) in float iReach;
uniform vec4 uArea;  // the map's corner x and z, 1 / its width, the light's scale
out vec3 vGround;
flat out vec4 vPos;
flat out vec4 vColor;
flat out vec4 vDir;
void main() {
    vec2 xz = iPos.xz + aCorner * iReach;
    vGround = vec3(xz.x, iColor.w, xz.y);
    vPos = iPos;
    vColor = iColor;
    vDir = iDir;
    gl_Position = vec4((xz - uArea.xy) * (2.0 * uArea.z) - 1.0, 0.0, 1.0);
}
)";

// As a lamp lights the ground: distance falling off to nothing at the range, the spot's cone
// (its edge softer than a texel's stair), and half of it by the angle the light comes down at.
// With the cosine alone a headlight's light, grazing the road, was a twelfth of what the eye
// expects of it.
const char* const kLampMapFS = R"(#version 330 core
in vec3 vGround;
flat in vec4 vPos;
flat in vec4 vColor;
flat in vec4 vDir;
uniform vec4 uArea;
uniform vec2 uGround;  // the lowest lamp height the alpha holds, and their span
out vec4 fragColor;
void main() {
    vec3 L = vPos.xyz - vGround;
    float d = length(L);
    L /= max(d, 1e-3);
    float fall = max(1.0 - d / vPos.w, 0.0);
    float cone = vDir.w < -1.5 ? 1.0 : smoothstep(vDir.w, mix(vDir.w, 1.0, 0.5), dot(-L, vDir.xyz));
    vec3 c = vColor.rgb * ((0.5 + 0.5 * max(L.y, 0.0)) * fall * fall * cone);
    fragColor = vec4(c / uArea.w, clamp((vPos.y - uGround.x) / uGround.y, 0.0, 1.0));
}
)";

}  // namespace

}  // namespace gl

bool GlRenderer::Impl::initLampMap(std::string& error) {
    lampProgram = program(kLampMapVS, kLampMapFS, error);
    if (!lampProgram) return false;
    uLampMapArea = glGetUniformLocation(lampProgram, "uArea");
    uLampMapGround = glGetUniformLocation(lampProgram, "uGround");
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &lampVao);
    glGenBuffers(1, &lampQuad);
    glGenBuffers(1, &lampIbo);
    glBindVertexArray(lampVao);
    glBindBuffer(GL_ARRAY_BUFFER, lampQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, lampIbo);
    const auto stride = GLsizei(sizeof(Lamp));
    const std::size_t offsets[] = {offsetof(Lamp, pos), offsetof(Lamp, color), offsetof(Lamp, dir)};
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsets[i]));
        glVertexAttribDivisor(1 + i, 1);
    }
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Lamp, reach)));
    glVertexAttribDivisor(4, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool GlRenderer::Impl::ensureLampMap() {
    if (lampFbo) return true;
    if (lampMapBroken) return false;
    glGenTextures(1, &lampTex);
    glBindTexture(GL_TEXTURE_2D, lampTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kLampMapSize, kLampMapSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Pools fade out before the edge, so past it the edge texels' nothing holds.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &lampFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, lampFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, lampTex, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Log::error("the lamp map's framebuffer is incomplete; the lamps light nothing", "render");
        releaseLampMap();
        lampMapBroken = true;
        return false;
    }
    return true;
}

void GlRenderer::Impl::releaseLampMap() {
    if (lampFbo) glDeleteFramebuffers(1, &lampFbo);
    if (lampTex) glDeleteTextures(1, &lampTex);
    lampFbo = lampTex = 0;
}

void GlRenderer::drawLampMap(Frame& f, RenderStats& stats) {
    Impl& m = *impl_;
    Impl::FrameLight& l = f.light;
    if (l.lamps.empty()) return;
    if (!m.ensureLampMap()) {
        l.lamps.clear();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m.lampFbo);
    glViewport(0, 0, kLampMapSize, kLampMapSize);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Light adds up; the lamps' height keeps the highest.
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(m.lampProgram);
    glUniform4fv(m.uLampMapArea, 1, glm::value_ptr(l.lampArea));
    glUniform2fv(m.uLampMapGround, 1, glm::value_ptr(l.lampTop));
    glBindVertexArray(m.lampVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.lampIbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(l.lamps.size() * sizeof(Impl::Lamp)), l.lamps.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(l.lamps.size()));
    ++stats.drawCalls;
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace wf
