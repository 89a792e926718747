// Materials and light: the one forward shader every lit thing goes through (shapes, models,
// merged patches), in two builds: lit per pixel (sun with sky/ground ambient, gloss, a few
// lamps at night, the sun's shadow map, fog) for the quality levels that afford it, and lit per
// vertex for the cheap ones. Also textures, uploaded once with their mipmaps.
#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/gl_internal.h"
#include "platform/core/engine.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_world.h"

namespace wf {
namespace gl {

namespace {

// Attribute slots: 0 position, 1 normal, 2 texture coordinate, 3-6 the instance's model matrix,
// 7 the instance's (or a merged vertex's) colour. Builds: PER_PIXEL (else per vertex), SHADOWED
// (the sun's shadow map, looked up per pixel in both), TEXTURED (else the colour alone: a
// texture fetch is among the dearest things a pixel does on software GL), MERGED.
const char* const kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef MERGED
layout(location = 7) in vec4 aColor;  // rgb, gloss
#else
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
#endif
uniform mat4 uViewProj;
uniform float uTintMix;
#ifdef SHADOWED
uniform mat4 uShadowMat;
out vec3 vShadow;
#endif
out vec3 vWorld;
out vec3 vNormal;
#ifndef PER_PIXEL
out vec3 vLit;
out vec3 vSun;
out vec3 vAdd;
out float vFog;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
out vec4 vColor;
LIGHTING
void main() {
#ifdef MERGED
    vec4 world = vec4(aPos, 1.0);
    vec3 n = aNormal;
    vColor = aColor;
#else
    vec4 world = iModel * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(iModel) * (aNormal / vec3(dot(iModel[0].xyz, iModel[0].xyz),
                                                     dot(iModel[1].xyz, iModel[1].xyz),
                                                     dot(iModel[2].xyz, iModel[2].xyz))));
    vColor = iColor;
#endif
#ifdef SHADOWED
    vShadow = (uShadowMat * world).xyz;
#endif
    vWorld = world.xyz;
    vNormal = n;
#ifndef PER_PIXEL
    light(world.xyz, n, max(uGloss, vColor.a * uTintMix), vLit, vSun, vAdd);
    vFog = fogFactor(world.xyz);
#endif
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProj * world;
}
)";

// Light, in the vertex or the pixel: `lit` (sky and ground, lamps) lights every face it
// reaches, `sun` only where the sun is not shadowed, and `add` is the sun's highlight.
const char* const kLighting = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform int uFogMode;  // 0 linear, 1 exponential, 2 exponential squared
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uGloss;
float fogFactor(vec3 world) {
    float d = length(world - uEye);
    if (uFogMode == 0) return clamp((uFogEnd - d) / max(uFogEnd - uFogStart, 1e-3), 0.0, 1.0);
    if (uFogMode == 1) return exp(-uFogDensity * d);
    float k = d * uFogDensity;
    return exp(-k * k);
}
void light(vec3 world, vec3 n, float gloss, out vec3 lit, out vec3 sun, out vec3 add) {
    float ndl = max(dot(n, -uSunDir), 0.0);
    lit = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    sun = uSunColor * ndl;
    add = vec3(0.0);
    if (gloss > 0.0) {
        vec3 v = normalize(uEye - world);
        vec3 h = normalize(v - uSunDir);
        float spec = pow(max(dot(n, h), 0.0), 8.0 + 120.0 * gloss) * gloss * step(0.0001, ndl);
        // Glossy paint, glass and wet roads catch the sky towards their edges.
        float rim = pow(1.0 - max(dot(n, v), 0.0), 4.0) * gloss;
        add = uSunColor * spec * 1.5;
        lit += uSkyAmbient * rim;
    }
}
)";

// The lamps, always per pixel: their pools are smaller than the road's triangles. Their own
// build, used only while lamps are lit: a software rasteriser runs a loop over uniform arrays
// at full cost on every pixel even when the count is 0 (by day it was a third of the frame).
const char* const kLamps = R"(
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz, range
uniform vec4 uLightColor[8];  // rgb * intensity
uniform vec4 uLightDir[8];    // spot axis, cos of half the cone (-2 for a point light)
vec3 lamps(vec3 world, vec3 n) {
    vec3 lit = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 L = uLightPos[i].xyz - world;
        float d = length(L);
        L /= max(d, 1e-3);
        float fall = max(1.0 - d / uLightPos[i].w, 0.0);
        float cone = uLightDir[i].w < -1.5 ? 1.0
                   : smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.3), dot(-L, uLightDir[i].xyz));
        lit += uLightColor[i].rgb * (max(dot(n, L), 0.0) * fall * fall * cone);
    }
    return lit;
}
)";

const char* const kLitFS = R"(
in vec3 vWorld;
in vec3 vNormal;
#ifndef PER_PIXEL
in vec3 vLit;
in vec3 vSun;
in vec3 vAdd;
in float vFog;
#endif
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
in vec4 vColor;
uniform vec4 uMatColor;
uniform vec3 uEmissive;
uniform float uTintMix;  // 1: the instance colour multiplies (shapes, paint), 0: it does not
uniform float uOpaque;   // 1: full alpha; the texture's alpha is then the glow mask
uniform vec3 uFogColor;
LIGHTING
LAMP_CODE
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 base = texture(uTex, vUv) * uMatColor;
#else
    vec4 base = uMatColor;
#endif
    base.rgb *= mix(vec3(1.0), vColor.rgb, uTintMix);  // the instance's alpha is its gloss
#ifdef PER_PIXEL
    vec3 lit, sun, add;
    light(vWorld, normalize(vNormal), max(uGloss, vColor.a * uTintMix), lit, sun, add);
    float fog = fogFactor(vWorld);
#else
    vec3 lit = vLit, sun = vSun, add = vAdd;
    float fog = vFog;
#endif
#ifdef LAMPS
    lit += lamps(vWorld, normalize(vNormal));
#endif
#ifdef SHADOWED
    // Four taps blended by the hardware compare (one at the cheaper levels); outside the map
    // its border reads as lit, and far pixels skip the fetch.
    float shade = 1.0;
    if (all(lessThan(abs(vShadow.xy - 0.5), vec2(0.5))))
        shade = texture(uShadowMap, vec3(vShadow.xy, vShadow.z - 0.0015));
    sun *= shade;
    add *= shade;
#endif
    vec3 c = base.rgb * (lit + sun) + add + uEmissive * base.a;
    fragColor = vec4(mix(uFogColor, c, fog), max(base.a, uOpaque));
}
)";

std::string build(const char* body, int variant, bool vertexStage) {
    bool perPixel = variant & kLitPerPixel;
    std::string s = "#version 330 core\n";
    if (perPixel) s += "#define PER_PIXEL 1\n";
    if (variant & kLitMerged) s += "#define MERGED 1\n";
    if (variant & kLitTextured) s += "#define TEXTURED 1\n";
    if (variant & kLitShadowed) s += "#define SHADOWED 1\n";
    if (variant & kLitLamps) s += "#define LAMPS 1\n";
    std::string text = body;
    bool hasLighting = vertexStage ? !perPixel : perPixel;
    auto at = text.find("LIGHTING");
    text.replace(at, 8, hasLighting ? kLighting : "");
    if (!vertexStage) text.replace(text.find("LAMP_CODE"), 9, (variant & kLitLamps) ? kLamps : "");
    return s + text;
}

}  // namespace

GLuint litProgram(int variant, std::string& error) {
    std::string vs = build(kLitVS, variant, true);
    std::string fs = build(kLitFS, variant, false);
    return program(vs.c_str(), fs.c_str(), error);
}

GLuint uploadTexture(int w, int h, const unsigned char* rgba, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    // The nearest mip level, filtered within it: trilinear costs a software rasteriser twice.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

}  // namespace gl

GlRenderer::Impl::LitUniforms GlRenderer::Impl::litUniforms(GLuint p) {
    LitUniforms u;
    u.program = p;
    u.viewProj = glGetUniformLocation(p, "uViewProj");
    u.sunDir = glGetUniformLocation(p, "uSunDir");
    u.sunColor = glGetUniformLocation(p, "uSunColor");
    u.skyAmbient = glGetUniformLocation(p, "uSkyAmbient");
    u.groundAmbient = glGetUniformLocation(p, "uGroundAmbient");
    u.eye = glGetUniformLocation(p, "uEye");
    u.fogDensity = glGetUniformLocation(p, "uFogDensity");
    u.fogMode = glGetUniformLocation(p, "uFogMode");
    u.fogStart = glGetUniformLocation(p, "uFogStart");
    u.fogEnd = glGetUniformLocation(p, "uFogEnd");
    u.fogColor = glGetUniformLocation(p, "uFogColor");
    u.gloss = glGetUniformLocation(p, "uGloss");
    u.lightCount = glGetUniformLocation(p, "uLightCount");
    u.lightPos = glGetUniformLocation(p, "uLightPos");
    u.lightColor = glGetUniformLocation(p, "uLightColor");
    u.lightDir = glGetUniformLocation(p, "uLightDir");
    u.matColor = glGetUniformLocation(p, "uMatColor");
    u.emissive = glGetUniformLocation(p, "uEmissive");
    u.tintMix = glGetUniformLocation(p, "uTintMix");
    u.opaque = glGetUniformLocation(p, "uOpaque");
    u.shadowMat = glGetUniformLocation(p, "uShadowMat");
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
    glUseProgram(0);
    return u;
}

void GlRenderer::Impl::setLight(const LitUniforms& u, const FrameLight& l,
                                const glm::mat4& viewProj, glm::vec3 eye, bool shadowMap) {
    glUseProgram(u.program);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u.sunDir, 1, glm::value_ptr(l.sunDir));
    glUniform3fv(u.sunColor, 1, glm::value_ptr(l.sunColor));
    glUniform3fv(u.skyAmbient, 1, glm::value_ptr(l.skyAmbient));
    glUniform3fv(u.groundAmbient, 1, glm::value_ptr(l.groundAmbient));
    glUniform3fv(u.eye, 1, glm::value_ptr(eye));
    glUniform1f(u.fogDensity, l.fogDensity);
    glUniform1i(u.fogMode, l.fogMode);
    glUniform1f(u.fogStart, l.fogStart);
    glUniform1f(u.fogEnd, l.fogEnd);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(l.fogColor));
    int n = int(l.lamps.size());
    glUniform1i(u.lightCount, n);
    if (n > 0) {
        std::vector<glm::vec4> pos, col, dir;
        for (auto& lamp : l.lamps) {
            pos.push_back(lamp.pos);
            col.push_back(lamp.color);
            dir.push_back(lamp.dir);
        }
        glUniform4fv(u.lightPos, n, glm::value_ptr(pos[0]));
        glUniform4fv(u.lightColor, n, glm::value_ptr(col[0]));
        glUniform4fv(u.lightDir, n, glm::value_ptr(dir[0]));
    }
    if (shadowMap) glUniformMatrix4fv(u.shadowMat, 1, GL_FALSE, glm::value_ptr(l.shadowMat));
    setMaterial(u, glm::vec4(1), glm::vec3(0), 0, 1);
}

void GlRenderer::Impl::setMaterial(const LitUniforms& u, glm::vec4 color, glm::vec3 emissive,
                                   float gloss, float tintMix, float opaque) {
    glUniform4fv(u.matColor, 1, glm::value_ptr(color));
    glUniform3fv(u.emissive, 1, glm::value_ptr(emissive));
    glUniform1f(u.gloss, gloss);
    glUniform1f(u.tintMix, tintMix);
    glUniform1f(u.opaque, opaque);
}

}  // namespace wf

namespace wf {

void GlRenderer::prepareLight(Engine& engine, Frame& f, glm::vec3 eye) {
    const RenderSettings& look = *f.look;
    Impl::FrameLight& l = f.light;
    glm::vec3 ambient{look.ambient.r, look.ambient.g, look.ambient.b};
    // The scene's directional lights give the sun (or the fixed one when it has none); their
    // ambient share (a lightning flash) lights every face, by day or night.
    SceneLighting sl = sceneLighting(engine);
    l.sunDir = glm::normalize(toGlm(sl.direction));
    glm::vec3 flash{sl.ambientAdd.r, sl.ambientAdd.g, sl.ambientAdd.b};
    l.fogColor = f.fogColor;
    if (!look.fog) {
        l.fogMode = 1;
        l.fogDensity = 0;
    } else {
        l.fogMode = look.fogMode == FogMode::Linear        ? 0
                    : look.fogMode == FogMode::Exponential ? 1
                                                           : 2;
        l.fogDensity = std::max(look.fogDensity, 0.0f);
        l.fogStart = look.fogStart;
        l.fogEnd = look.fogEnd;
    }
    l.lamps.clear();
    if (!look.dark()) {
        l.sunColor = {sl.sun.r, sl.sun.g, sl.sun.b};
        // The sky lights what faces up a little more than the ground lights what faces down.
        l.skyAmbient = ambient * 1.1f + f.sky.zenith * 0.08f + flash;
        l.groundAmbient = ambient * 0.7f + f.sky.ground * 0.08f + flash;
        return;
    }
    // Night: a faint blue moon, an ambient no brighter than a dark evening, and the lamps.
    l.sunColor = {0.07f, 0.08f, 0.13f};
    glm::vec3 dim = glm::min(ambient, glm::vec3(0.09f, 0.10f, 0.15f));
    l.skyAmbient = dim + flash;
    l.groundAmbient = dim * 0.6f + flash;
    const RenderWorld* world = RenderWorld::find(engine);
    if (!world) return;
    struct Near {
        float d;
        Impl::Lamp lamp;
    };
    std::vector<Near> near;
    for (const Light* light : world->lights()) {
        if (!light->lamp()) continue;
        const SceneObject& o = light->object();
        glm::vec3 p = toGlm(o.position());
        float d = glm::length(p - eye) - light->range;
        if (d > drawDistance_ || light->intensity <= 0) continue;
        glm::vec3 axis = toGlm(o.rotation() * Vec3{0, 0, 1});
        float cosHalf =
            light->spot()
                ? std::cos(glm::radians(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f))
                : -2.0f;
        glm::vec3 c = glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
        near.push_back(
            {d, {glm::vec4(p, light->range), glm::vec4(c, 1), glm::vec4(axis, cosHalf)}});
    }
    // The nearest few: a forward shader pays for every lamp on every pixel.
    size_t keep = std::min(near.size(), size_t(kMaxLamps));
    std::partial_sort(near.begin(), near.begin() + long(keep), near.end(),
                      [](const Near& a, const Near& b) { return a.d < b.d; });
    for (size_t i = 0; i < keep; ++i) l.lamps.push_back(near[i].lamp);
}

}  // namespace wf
