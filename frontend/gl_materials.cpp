// Materials and light: the one forward shader every lit thing goes through (shapes, models,
// merged patches), in two builds: lit per pixel (sun with sky/ground ambient, gloss, the
// lamps at night, the sun's shadow map, fog) for the quality levels that afford it, and lit per
// vertex for the cheap ones. Also textures, uploaded once with their mipmaps.
#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/gl_internal.h"
#include "platform/core/engine.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"

namespace wf {
namespace gl {

namespace {

// Attribute slots: 0 position, 1 normal, 2 texture coordinate, 3-6 the instance's model matrix,
// 7 the instance's (or a merged vertex's) colour. Builds: PER_PIXEL (else per vertex), SHADOWED
// (the sun's shadow map, looked up per pixel in both), TEXTURED (else the colour alone: a
// texture fetch is among the dearest things a pixel does on software GL), MERGED, PALETTE (slot
// 3 is the vertex's node and material; the instances' node matrices and colours come from a
// buffer texture, the materials from a table: several parts of a model and several materials in
// one draw), LAMPS (the lamp map per pixel) or VERTEX_LAMPS (per vertex, into the vertex's light).
const char* const kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef MERGED
layout(location = 7) in vec4 aColor;  // rgb, gloss
#elif defined(PALETTE)
layout(location = 3) in vec2 aPart;  // node, material
uniform samplerBuffer uPalette;
uniform int uPaletteFirst;   // this draw's first texel
uniform int uPaletteStride;  // texels an instance: three a node, then its colour
uniform int uTinted;         // 0: no material takes the colour, which is then not fetched
// Per material: colour; emissive, gloss; the tint's share, the texture's share.
uniform vec4 uMaterials[MATERIAL_ROWS];
flat out vec4 vGlow;  // emissive, the texture's share
#ifdef PER_PIXEL
flat out float vGloss;
#endif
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
MATERIAL out vec4 vColor;
#if defined(LAMPS) && !defined(PER_PIXEL)
// Where the pixel reads the lamp map, its height and how much its face takes: all affine in
// the world, so worked out here, a fetch is all the pixel does.
uniform vec4 uLampArea;
out vec4 vLampAt;
#endif
LIGHTING
LAMP_CODE
void main() {
#ifdef MERGED
    vec4 world = vec4(aPos, 1.0);
    vec3 n = aNormal;
    vColor = aColor;
#else
#ifdef PALETTE
    int base = uPaletteFirst + gl_InstanceID * uPaletteStride;
    int at = base + int(aPart.x) * 3;
    mat4 iModel = transpose(mat4(texelFetch(uPalette, at), texelFetch(uPalette, at + 1),
                                 texelFetch(uPalette, at + 2), vec4(0.0, 0.0, 0.0, 1.0)));
    vec4 iColor = vec4(1.0);
    if (uTinted != 0) iColor = texelFetch(uPalette, base + uPaletteStride - 1);
#endif
    vec4 world = iModel * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(iModel) * (aNormal / vec3(dot(iModel[0].xyz, iModel[0].xyz),
                                                     dot(iModel[1].xyz, iModel[1].xyz),
                                                     dot(iModel[2].xyz, iModel[2].xyz))));
#ifdef PALETTE
    // The material's colour, tinted where it is paint; its alpha as the material has it.
    int material = int(aPart.y) * 3;
    vec4 shares = uMaterials[material + 2];
    vColor = uMaterials[material];
    vColor.rgb *= mix(vec3(1.0), iColor.rgb, shares.x);
    vGlow = vec4(uMaterials[material + 1].rgb, shares.y);
#ifdef PER_PIXEL
    vGloss = uMaterials[material + 1].a;
#endif
#else
    vColor = iColor;
#endif
#endif
#ifdef SHADOWED
    vShadow = (uShadowMat * world).xyz;
#endif
    vWorld = world.xyz;
    vNormal = n;
#ifndef PER_PIXEL
#ifdef PALETTE
    float gloss = uMaterials[material + 1].a;
#else
    float gloss = max(uGloss, vColor.a * uTintMix);
#endif
    light(world.xyz, n, gloss, vLit, vSun, vAdd);
#ifdef VERTEX_LAMPS
    vLit += lamps(world.xyz, n);
#endif
#ifndef PALETTE
    // A negative gloss: an unlit shape (a map's icon), in its own colour.
    if (vColor.a < 0.0) {
        vLit = vec3(1.0);
        vSun = vAdd = vec3(0.0);
    }
#endif
    vFog = fogFactor(world.xyz);
#ifdef LAMPS
    vLampAt = vec4((world.xz - uLampArea.xy) * uLampArea.z, world.y,
                   clamp(0.2 + 0.8 * n.y, 0.0, 1.0));
#endif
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

// The lamps, per pixel where their pools are smaller than the triangles (the road), per vertex
// on finely cut models in the per-vertex builds. One fetch from the lamp map (gl_lamp_map.cpp),
// the light every lamp throws on the ground there, whatever the number of lamps: a loop over
// eight lamps in uniform arrays cost a third of a night frame on a software rasteriser. What
// faces up takes all of it, a wall a little, what faces down none; above the lamps it fades out
// within two metres. Its own builds, used only while lamps are lit, so daytime pixels pay
// nothing.
const char* const kLamps = R"(
uniform sampler2D uLampMap;
uniform vec4 uLampArea;    // the map's corner x and z, 1 / its width, the light's scale
uniform vec2 uLampTop;  // the lowest lamp height the map's alpha holds, and their span
// At the map's `at`, `height` metres up, on a face taking `facing` of the light.
vec3 lampLight(vec2 at, float height, float facing) {
    vec4 m = textureLod(uLampMap, at, 0.0);
    float above = height - (uLampTop.x + m.a * uLampTop.y);
    return m.rgb * (uLampArea.w * facing * clamp(1.0 - 0.5 * above, 0.0, 1.0));
}
vec3 lamps(vec3 world, vec3 n) {
    return lampLight((world.xz - uLampArea.xy) * uLampArea.z, world.y,
                     clamp(0.2 + 0.8 * n.y, 0.0, 1.0));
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
#ifdef LAMPS
in vec4 vLampAt;
#endif
#endif
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
MATERIAL in vec4 vColor;
#ifdef PALETTE
flat in vec4 vGlow;
#ifdef PER_PIXEL
flat in float vGloss;
#endif
#endif
uniform vec4 uMatColor;
uniform vec3 uEmissive;
uniform float uTintMix;  // 1: the instance colour multiplies (shapes, paint), 0: it does not
uniform float uOpaque;   // 1: full alpha; the texture's alpha is then the glow mask
uniform vec3 uFogColor;
LIGHTING
LAMP_CODE
out vec4 fragColor;
void main() {
#ifdef PALETTE
    // The material's colour (tinted) and its share of the texture, from the vertex.
#ifdef TEXTURED
    vec4 base = mix(vec4(1.0), texture(uTex, vUv), vGlow.a) * vColor;
#else
    vec4 base = vColor;
#endif
    vec3 emissive = vGlow.rgb;
#ifdef PER_PIXEL
    float gloss = vGloss;
#endif
#else
#ifdef TEXTURED
    vec4 base = texture(uTex, vUv) * uMatColor;
#else
    vec4 base = uMatColor;
#endif
    base.rgb *= mix(vec3(1.0), vColor.rgb, uTintMix);  // the instance's alpha is its gloss
    vec3 emissive = uEmissive;
#ifdef PER_PIXEL
    float gloss = max(uGloss, vColor.a * uTintMix);
#endif
#endif
#ifdef PER_PIXEL
    vec3 lit, sun, add;
    light(vWorld, normalize(vNormal), gloss, lit, sun, add);
    float fog = fogFactor(vWorld);
#else
    vec3 lit = vLit, sun = vSun, add = vAdd;
    float fog = vFog;
#endif
#if defined(LAMPS) && !defined(PER_PIXEL)
    lit += lampLight(vLampAt.xy, vLampAt.z, vLampAt.w);
#elif defined(LAMPS)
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
#if defined(PER_PIXEL) && !defined(PALETTE)
    if (vColor.a < 0.0) {  // an unlit shape
        lit = vec3(1.0);
        sun = add = vec3(0.0);
    }
#endif
    vec3 c = base.rgb * (lit + sun) + add + emissive * base.a;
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
    const bool vertexLamps = variant & kLitVertexLamps;
    const bool pixelLamps = (variant & kLitLamps) && !vertexLamps;
    if (pixelLamps) s += "#define LAMPS 1\n";
    if (vertexLamps) s += "#define VERTEX_LAMPS 1\n";
    if (variant & kLitPalette) {
        s += "#define PALETTE 1\n#define MATERIAL flat\n#define MATERIAL_ROWS " +
             std::to_string(kPaletteMaterials * kPaletteMaterialRows) + "\n";
    } else {
        s += "#define MATERIAL\n";
    }
    std::string text = body;
    bool hasLighting = vertexStage ? !perPixel : perPixel;
    auto at = text.find("LIGHTING");
    text.replace(at, 8, hasLighting ? kLighting : "");
    bool hasLamps = vertexStage ? vertexLamps : pixelLamps;
    text.replace(text.find("LAMP_CODE"), 9, hasLamps ? kLamps : "");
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
    u.lampArea = glGetUniformLocation(p, "uLampArea");
    u.lampTop = glGetUniformLocation(p, "uLampTop");
    u.matColor = glGetUniformLocation(p, "uMatColor");
    u.emissive = glGetUniformLocation(p, "uEmissive");
    u.tintMix = glGetUniformLocation(p, "uTintMix");
    u.opaque = glGetUniformLocation(p, "uOpaque");
    u.shadowMat = glGetUniformLocation(p, "uShadowMat");
    u.paletteFirst = glGetUniformLocation(p, "uPaletteFirst");
    u.paletteStride = glGetUniformLocation(p, "uPaletteStride");
    u.materials = glGetUniformLocation(p, "uMaterials");
    u.tinted = glGetUniformLocation(p, "uTinted");
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
    glUniform1i(glGetUniformLocation(p, "uLampMap"), 2);
    glUniform1i(glGetUniformLocation(p, "uPalette"), 3);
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
    if (u.lampArea >= 0) {
        glUniform4fv(u.lampArea, 1, glm::value_ptr(l.lampArea));
        glUniform2fv(u.lampTop, 1, glm::value_ptr(l.lampTop));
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

void GlRenderer::prepareLight(Engine& engine, Frame& f, const View& v) {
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
    // The lamp map's square sits mostly ahead of the eye, where the player looks, in whole
    // texels so that the pools do not crawl as the eye moves. Pools fade out before its edges.
    glm::vec3 fwd = glm::vec3(glm::inverse(v.view)[2]);
    glm::vec2 flat{fwd.x, fwd.z};
    flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) : glm::vec2(0, 1);
    const float half = kLampMapHalf, texel = 2 * half / float(kLampMapSize);
    glm::vec2 centre = glm::vec2(v.eye.x, v.eye.z) + flat * (half * 0.3f);
    glm::vec2 corner = glm::floor((centre - half) / texel) * texel;
    centre = corner + half;
    l.lampArea = {corner.x, corner.y, 1 / (2 * half), l.lampArea.w};
    float low = 1e30f, high = -1e30f;
    for (const LampPool& p : lampPools(engine, centre.x, centre.y, half, 2 * texel, 24)) {
        l.lamps.push_back({glm::vec4(toGlm(p.position), p.range),
                           glm::vec4(p.color.r, p.color.g, p.color.b, p.ground),
                           glm::vec4(toGlm(p.axis), p.cosHalf), p.reach});
        low = std::min(low, p.position.y);
        high = std::max(high, p.position.y);
    }
    // The map's alpha spans the lamps' heights (in 255 steps: a few centimetres on a street).
    if (!l.lamps.empty()) l.lampTop = {low - 1, std::max(high - low + 2, 4.0f)};
}

}  // namespace wf
