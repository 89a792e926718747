// The renderer's parts share these: vertex layouts, the GL objects in GlRenderer::Impl, the view
// and frame being drawn. Only frontend/gl_*.cpp include it.
#pragma once

#include <array>
#include <cstdint>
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
class SceneObject;
struct Model;

namespace gl {

constexpr int kShapeCount = 5;
constexpr int kMaxParticles = 24000;
// The lamp map: the lamps' light on the ground of a square around the eye, this many texels
// and metres (middle to edge) a side. 0.75 m a texel: a street lamp's pool is some 35 across.
constexpr int kLampMapSize = 256;
constexpr float kLampMapHalf = 96;

struct Vertex {
    glm::vec3 pos, normal;
};

struct Instance {
    glm::mat4 model;
    glm::vec4 color;
};

struct WorldVertex {
    glm::vec3 pos, normal;
    glm::vec4 color;  // rgb, and gloss in a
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

// A triangle list as its distinct vertices and three indices a triangle, in the list's order.
struct IndexedPatch {
    std::vector<WorldVertex> vertices;
    std::vector<std::uint32_t> indices;
};
IndexedPatch indexTriangles(const std::vector<WorldVertex>& triangles);

// Shape meshes (gl_meshes.cpp), unit sized and centred.
std::vector<Vertex> boxMesh();
std::vector<Vertex> cylinderMesh(int sides = 14);
std::vector<Vertex> roundMesh(float middle, int rings = 8, int sides = 12);
std::vector<Vertex> planeMesh();

// Shaders (gl_shaders.cpp; the lit ones in gl_materials.cpp, the depth ones in gl_shadows.cpp).
extern const char* const kColorFS;
extern const char* const kSkyVS;
extern const char* const kWeatherVS;
extern const char* const kWeatherFS;
extern const char* const kUpscaleVS;
extern const char* const kUpscaleFS;
extern const char* const kMapVS;
GLuint program(const char* vs, const char* fs, std::string& error);
// The forward shader's builds, by these bits. kLitVertexLamps (with kLitLamps, in the per-vertex
// builds of models only) reads the lamp map per vertex instead of per pixel.
inline constexpr int kLitPerPixel = 1, kLitShadowed = 2, kLitTextured = 4, kLitMerged = 8,
                     kLitLamps = 16, kLitPalette = 32, kLitVertexLamps = 64;
inline constexpr int kLitVariants = 128;
// Whether a build is made: merged patches are never textured nor posed by a palette, and the
// lamps go per vertex only where the rest of the light does, on models.
inline bool litVariantExists(int variant) {
    if ((variant & kLitMerged) && (variant & (kLitTextured | kLitPalette))) return false;
    if (variant & kLitVertexLamps)
        return (variant & kLitLamps) && !(variant & (kLitPerPixel | kLitMerged));
    return true;
}
// Triangles no longer than this (metres) take the lamps' light per vertex in the per-vertex
// builds: a street lamp's pool is some 35 m across and fades smoothly, so a facade's 3 m window
// bays sample it finely enough. Longer ones (a road, a bus's side, a shop front) keep it per
// pixel. The lamp map's fetch per pixel was the night's dearest work on software GL.
inline constexpr float kVertexLampEdge = 5;
// A palette build's material table: this many materials a draw, each this many vec4s (rows).
inline constexpr int kPaletteMaterials = 16, kPaletteMaterialRows = 3;
// A shape's gloss (its colour's alpha, per instance or merged vertex) that marks it unlit: the
// lit shader then draws its own colour, night or day.
inline constexpr float kUnlitGloss = -1;
// A palette holds per node its matrix's top three rows, then the instance's tint.
inline constexpr int kPaletteNodeTexels = 3;
// Models no larger than this (bounding radius, metres) are boxed when far: people, birds,
// benches, bins, signs, cars.
inline constexpr float kSmallModelRadius = 2.6f;
GLuint litProgram(int variant, std::string& error);
GLuint uploadTexture(int w, int h, const unsigned char* rgba, bool repeat);

// Instance attribute slots (see gl_materials.cpp): 3-6 the model matrix, 7 the colour.
inline constexpr GLuint kInstanceSlot = 3;
inline constexpr GLuint kColorSlot = 7;
void instanceLayout(GLintptr offset);  // points slots 3-7 at the bound buffer from `offset`

// Sky materials by name (gl_sky_particles.cpp); an unknown name reads as the day sky.
Sky skyFor(const std::string& name);

}  // namespace gl

using namespace gl;

struct GlRenderer::Impl {
    void* context = nullptr;  // the GL context the objects below live in
    GLuint sky = 0, weather = 0;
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
    std::string skyKey;        // the skybox the sky was built for,
    glm::vec3 skyHorizon{-1};  // with this horizon
    glm::mat4 skyTurn{1};      // its rotation this frame
    GLuint fbo = 0, colorTex = 0, depthRb = 0;
    GLuint upscale = 0, upscaleVao = 0;
    GLint uUpscaleRects = -1;
    static constexpr int kStretchRects = 32;  // uRects' length in kUpscaleVS
    std::vector<PixelRect> cover;             // this frame's, what the stretch leaves out
    // The sun's shadow map (gl_shadows.cpp).
    GLuint depth[3] = {};  // depth-only programs: instanced, merged, posed by the palette
    GLint uDepthViewProj[3] = {-1, -1, -1};
    GLint uDepthPaletteFirst = -1, uDepthPaletteStride = -1;
    // A depth texture per side length in use: each frame draws the smallest that holds what
    // casts (`shadowTex`), its texels those of the whole square.
    struct ShadowTarget {
        GLuint fbo = 0, tex = 0;
    };
    std::map<int, ShadowTarget> shadowTargets;
    GLuint shadowTex = 0, shadowIbo = 0;
    int shadowLimit = 0;  // the quality level's side, the largest
    bool shadowSoft = false;
    std::vector<Instance> shadowBatch[kShapeCount];
    std::vector<std::vector<Instance>> primShadow;
    std::vector<int> shadowPrims;
    std::vector<Instance> shadowUpload;
    struct ShadowRange {
        int prim;
        GLintptr offset;
        GLsizei count;
    };
    std::vector<ShadowRange> shadowRanges;
    int fbW = 0, fbH = 0;
    bool fbExact = false;  // the target is the window's size: copied texel for texel
    std::vector<Instance> batch[kShapeCount];
    // Renderers not merged this frame, for every view to cull on its own.
    struct Moving {
        int kind = 0;
        Instance inst;
        glm::vec3 centre{0};
        float radius = 0;
        bool casts = true;
        bool mapOnly = false;  // drawn only by map views
    };
    std::vector<Moving> moving;
    // A texture per panel camera, which the UI shows at the panel's rect.
    struct PanelTarget {
        GLuint fbo = 0, tex = 0, depth = 0;
        int w = 0, h = 0;
        unsigned seen = 0;
        unsigned drawn = 0;  // the panel generation it was last drawn in
    };
    std::unordered_map<const Camera*, PanelTarget> panelTargets;
    unsigned panelGeneration = 0;
    // A camera looking straight down (the minimap) sees the same fixed world frame after frame:
    // that is drawn once from above into a texture a few views wide, laid on the ground under
    // what moves, and drawn again only when the view nears the texture's edge or the fixed world
    // changes. On software GL the whole street seen from above cost more than the map is worth.
    struct MapCache {
        PanelTarget target;
        glm::vec2 centre{0};
        float half = 0;  // half the side of the ground square the texture covers, metres
        unsigned stamp = ~0u;
        glm::mat4 viewProj{1};
    };
    std::unordered_map<const Camera*, MapCache> mapCaches;
    unsigned fixedStamp = 0;  // counts changes to what the fixed layer draws
    GLuint mapProgram = 0;
    GLint uMapViewProj = -1, uMapCacheViewProj = -1, uMapArea = -1;
    std::vector<std::pair<float, Instance>> sorted;
    // llvmpipe rasterises a frame's draws only once they are flushed, while the submitting
    // thread shades vertices and bins the next ones: without a flush until the frame's end the
    // rasteriser threads wait for the whole submission, then the submitter waits for them. A
    // flush every few draws lets the two overlap (level 0 on two cores: 15.9 -> 13.7 ms), but
    // each flush is a scene of its own to set up: on two cores 40 draws a flush is 0.2-0.4 ms
    // a frame cheaper than 20, 8 is 0.5 ms dearer, 100 already 0.2-0.6 ms dearer. A draw of a
    // whole model counts as its parts: it hands the rasteriser as much work as they did, and
    // counted as one, the frame's flushes came late (0.1-0.6 ms a frame dearer).
    static constexpr int kDrawsPerFlush = 40;
    int drawsSinceFlush = 0;
    void drew(int parts = 1) {
        drawsSinceFlush += parts;
        if (drawsSinceFlush < kDrawsPerFlush) return;
        drawsSinceFlush = 0;
        glFlush();
    }

    // The lit programs, by variant bits (kLit...).
    struct LitUniforms {
        GLuint program = 0;
        GLint viewProj = -1, sunDir = -1, sunColor = -1, skyAmbient = -1, groundAmbient = -1,
              eye = -1, fogDensity = -1, fogMode = -1, fogStart = -1, fogEnd = -1, fogColor = -1,
              gloss = -1, lampArea = -1, lampTop = -1, matColor = -1, emissive = -1, tintMix = -1,
              opaque = -1, shadowMat = -1, paletteFirst = -1, paletteStride = -1, materials = -1,
              tinted = -1;
    } lit[kLitVariants];  // the builds litVariantExists() leaves out are empty
    // `lampsPerVertex` asks for the lamps per vertex, which only models in the per-vertex builds
    // get; elsewhere they stay per pixel.
    const LitUniforms& litFor(bool perPixel, bool shadowed, bool textured, bool merged, bool lamps,
                              bool palette = false, bool lampsPerVertex = false) const {
        int v = (perPixel ? kLitPerPixel : 0) | (shadowed ? kLitShadowed : 0) |
                (textured ? kLitTextured : 0) | (merged ? kLitMerged : 0) |
                (lamps ? kLitLamps : 0) | (palette ? kLitPalette : 0);
        if (lampsPerVertex && litVariantExists(v | kLitVertexLamps)) v |= kLitVertexLamps;
        return lit[v];
    }
    GLuint whiteTex = 0;
    GLint uViewRotProj = -1;

    // --- models (gl_models.cpp): each primitive uploaded once, drawn instanced ---
    struct GpuPrim {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLuint partVbo = 0;    // a whole model's: each vertex's node (into the palette), material
        bool palette = false;  // parts of a whole model in one draw, posed by the palette
        bool inWhole = false;  // a part that a whole model draws within one of its palette prims
        // Palette prims: the model's first, by whose batch all of them draw their instances,
        // and (on that first one) all of them.
        int paletteKey = -1;
        std::vector<int> group;
        int parts = 1;  // the part primitives it draws (a palette prim's, for the flushes)
        // Palette prims: per material its colour, then emissive and gloss, then the tint's and the
        // texture's share (kPaletteMaterialRows vec4s each, as the lit shader's uMaterials holds
        // them).
        std::vector<glm::vec4> materials;
        bool tinted = false;  // some material takes the instance's tint (else it is not fetched)
        GLsizei count = 0;
        GLuint texture = 0;
        glm::vec4 color{1};
        glm::vec3 emissive{0};
        float gloss = 0;
        bool transparent = false, paint = false;
        float longestEdge = 0;  // of its triangles, in its mesh's own metres
    };
    std::vector<GpuPrim> prims;
    struct GpuModel {
        std::vector<std::vector<int>> meshPrims;  // per mesh, into prims
        std::vector<GLuint> textures;
        glm::vec4 farColor{0.5f, 0.5f, 0.5f, 0};  // the model's mean colour, for its far box
        // A model in several parts (people, birds, trees, buses, cars, houses): its opaque parts
        // of one texture in one primitive, its glass in another (into prims), each vertex posed
        // by its node's matrix in the palette and coloured by its material from a small table.
        // One draw for every instance instead of one a part: on software GL a draw costs
        // some 7 us of the submitting thread, and the eight passengers' builds are 88 parts.
        // The first of them (-1: none), whose `group` lists them all.
        int whole = -1;
    };
    std::unordered_map<const Model*, GpuModel> gpuModels;
    // One model renderer's node-primitives in world space, kept while it does not move.
    struct ModelDraw {
        int prim = 0;
        Instance inst;
    };
    struct ModelItem {
        glm::mat4 objectMatrix{0};
        glm::vec4 tint{1};      // the renderer's tint it was posed with
        bool animated = false;  // has bound nodes: posed every frame
        bool moves = false;     // animated or once seen moving
        bool travels = false;   // once seen moving: casts at every shadowed level
        bool casts = true;      // its renderer's castShadows
        std::vector<ModelDraw> draws;
        int whole = -1;  // its model's first palette primitive (see GpuModel::whole)
        // Per node of the model its world matrix (a hidden one's collapses to a point), then
        // the tint: as the palette buffer holds them, kPaletteNodeTexels a matrix.
        std::vector<glm::vec4> palette;
        glm::vec3 centre{0};
        float radius = 0;
        unsigned seen = 0;
        // A small thing far from the eye is drawn as one box of its mean colour (and not posed):
        // on software GL every tiny triangle costs a block of shaded pixels.
        bool far = false;
        bool boxed = false;  // `impostor` holds the whole model's box (a map draws that)
        glm::mat4 impostor{0};
        glm::vec4 farColor{0};
        // The whole model's box and its sphere, for the object matrix `boxOf`: worked out
        // again only when that moves.
        glm::mat4 boxOf{0}, box{0};
        glm::vec3 boxCentre{0};
        float boxRadius = 0;
        std::vector<std::uint64_t> bound;  // what its bound objects were when last posed
    };
    // Whether a model belongs to a view's layer: the fixed ones never moved.
    static bool inLayer(const ModelItem& item, Layer layer) {
        return layer == Layer::All || item.moves == (layer == Layer::Moving);
    }
    std::unordered_map<const Renderer*, ModelItem> modelItems;
    std::vector<const ModelItem*> modelList;  // this frame's, in list order
    glm::vec3 lastEye{0};                     // the last frame's eye, for choosing what is far
    bool haveEye = false;
    // True, with `item` set to its box, when `r` is small and beyond `detailDistance`.
    bool farImpostor(const Renderer& r, const glm::mat4& objectMatrix, float detailDistance,
                     ModelItem& item) const;
    // The box of a model's bounds placed by its object matrix.
    static glm::mat4 boundsBox(const Model& model, const glm::mat4& objectMatrix);
    std::vector<std::vector<Instance>> primBatch;  // per prim, this view's visible instances
    std::vector<int> primUsed;
    std::vector<char> primMoves;   // per prim, this view: some instance of it moves
    std::vector<char> primCoarse;  // per prim, this view: some instance's triangles are long
    std::vector<std::pair<float, const ModelItem*>> nearItems;  // this view's, near to far
    std::vector<Instance> primUpload;
    GLuint modelIbo = 0;
    GLsizeiptr modelIboBytes = 0;
    // Per model's first palette prim: this view's instances, their first texel in the palette.
    std::vector<std::vector<const ModelItem*>> wholeBatch;
    std::vector<GLint> wholeFirst;
    // The shadow pass's: per model's first palette prim the casters, the keys used in order, and
    // their first texels in that order.
    std::vector<std::vector<const ModelItem*>> wholeShadow;
    std::vector<int> wholeShadowUsed;
    std::vector<GLint> wholeShadowFirst;
    std::vector<glm::vec4> paletteUpload;
    GLuint paletteBuf = 0, paletteTex = 0;
    GLsizeiptr paletteBytes = 0;

    // --- light of this frame (gl_materials.cpp) ---
    struct Lamp {         // as the lamp map's instance buffer holds it
        glm::vec4 pos;    // xyz, range
        glm::vec4 color;  // rgb x intensity, the height of the ground it lights
        glm::vec4 dir;    // spot axis, cosine of half the cone (-2 for a point light)
        float reach;      // metres from under the lamp to its pool's rim
    };
    struct FrameLight {
        glm::vec3 sunDir{0, -1, 0}, sunColor{0}, skyAmbient{0}, groundAmbient{0}, fogColor{0};
        float fogDensity = 0, fogStart = 0, fogEnd = 300;
        int fogMode = 2;  // as the shader counts: 0 linear, 1 exponential, 2 squared
        std::vector<Lamp> lamps;
        // The lamp map's square: its corner's x and z, 1 / its width in metres, and the scale
        // of the light it holds; the lowest lamp height its alpha holds, and their span.
        glm::vec4 lampArea{0, 0, 1, 4};
        glm::vec2 lampTop{0, 4};
        glm::mat4 shadowMat{1};
    };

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

    // --- the render list (gl_render_list.cpp) ---
    // What a renderer's draw was worked out from, bit for bit: its look, and its object's
    // transform stamp.
    struct Look {
        // colour, gloss, size, offset, tint, kind, casts, unlit, map only
        std::array<std::uint32_t, 19> bits{};
        const Model* model = nullptr;
        int root = -1;
        bool operator==(const Look&) const = default;
    };
    static Look lookOf(const Renderer& r);
    // Per renderer, in the list's order, what it was last drawn from. While no renderer joins or
    // leaves the list, one whose stamp and look are the same is not worked out again: on two
    // cores every renderer visited cost its cache misses, some 0.4 ms a frame for the street.
    struct Seen {
        const Renderer* r = nullptr;
        const SceneObject* object = nullptr;
        std::uint64_t stamp = 0;
        Look look;
        glm::mat4 matrix{0};             // what the look and the pose made
        Tracked* shape = nullptr;        // a shape's, or
        ModelItem* modelItem = nullptr;  // a model's
        bool merged = false;             // the shape is in a patch
    };
    std::vector<Seen> seen;
    const void* seenWorld = nullptr;
    unsigned long long seenChanges = 0;
    // A renderer's draw from its matrix: a model posed (or boxed when far), a shape merged into
    // its patch once still or instanced while it moves.
    void visitModel(const Renderer& r, const glm::mat4& model, ModelItem& item, bool fresh,
                    float detailDistance);
    void visitShape(const Renderer& r, const glm::mat4& model, Tracked& t, bool fresh,
                    std::set<CellKey>& dirty, bool& wideDirty);
    // Whether the objects `r`'s nodes follow moved, were shown or hidden since `item.bound`
    // was taken; takes it anew.
    bool boundMoved(const Renderer& r, ModelItem& item);
    std::vector<std::uint64_t> boundScratch;

    // A patch is indexed: its objects' corners shared by their faces are one vertex, and
    // llvmpipe shades each vertex of a draw once instead of once per triangle.
    struct Chunk {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;  // indices, three a triangle
        GLenum indexType = GL_UNSIGNED_SHORT;
        glm::vec3 lo{0}, hi{0};
        int objects = 0;
        // A wide patch's range in the buffers all of them share (`wide`; its own are 0).
        GLintptr firstByte = 0;
        GLint baseVertex = 0;
    };
    std::map<CellKey, Chunk> small, large;
    // The wide things' patches (road, ground) in one buffer, so that the visible ones go in one
    // multi-draw: some fifty patches a frame on the first level, each a draw of its own before.
    Chunk wide;
    std::vector<GLsizei> wideCounts;
    std::vector<const void*> wideFirsts;
    std::vector<GLint> wideBases;
    // The same patches as plain lists for the per-frame culling (a map's walk is a pointer
    // chase per patch), refreshed whenever patches are rebuilt.
    std::vector<const Chunk*> smallList, largeList;
    std::vector<std::pair<float, const Chunk*>> visible;
    std::vector<const Chunk*> shadowChunks;  // this frame's casters among them

    ~Impl();  // gl_renderer.cpp, with the scaled target
    void releaseTarget();
    bool ensureTarget(int w, int h);

    // gl_meshes.cpp
    void upload(int shape, std::vector<Vertex> mesh);
    // gl_models.cpp
    const GpuModel& gpuModel(const Model& m);
    void addWhole(const Model& model, GpuModel& g);
    void poseModel(const Renderer& r, const glm::mat4& objectMatrix, ModelItem& item);
    void uploadPalette();  // paletteUpload into the palette's buffer texture, a fresh store
    void releaseModels();
    static void worldLayout();
    static void release(Chunk& c);
    static void fill(Chunk& c, const std::vector<WorldVertex>& v);
    static void draw(const Chunk& c);
    // The large patches' vertices (each cell's) into `wide`, one range a patch.
    void fillWide(const std::map<CellKey, std::vector<WorldVertex>>& cells);
    void emit(std::vector<WorldVertex>& out, const Tracked& t, bool split) const;
    // Rebuilds the patch buffers of the given cells, and all of the wide things when asked.
    void rebuild(const std::set<CellKey>& cells, bool wide);
    void refreshChunkLists();

    // gl_sky_particles.cpp
    void buildSky(const Sky& sky, float rotationDeg);
    bool initWeather(std::string& error);

    // gl_shadows.cpp
    bool initShadowMap(std::string& error);
    bool ensureShadowMap(int size, bool soft);
    void releaseShadowMap();

    // gl_lamp_map.cpp
    GLuint lampProgram = 0, lampVao = 0, lampQuad = 0, lampIbo = 0;
    GLuint lampFbo = 0, lampTex = 0;
    GLint uLampMapArea = -1, uLampMapGround = -1;
    bool lampMapBroken = false;  // said once; the night then goes without lamps
    bool initLampMap(std::string& error);
    bool ensureLampMap();
    void releaseLampMap();

    // gl_panel_views.cpp
    static void release(PanelTarget& t);
    bool ensurePanelTarget(PanelTarget& t, int w, int h);

    // gl_materials.cpp
    static LitUniforms litUniforms(GLuint p);
    static void setLight(const LitUniforms& u, const FrameLight& l, const glm::mat4& viewProj,
                         glm::vec3 eye, bool shadowMap);
    // `opaque`: 1 writes full alpha whatever the texture's alpha (which carries the glow mask).
    static void setMaterial(const LitUniforms& u, glm::vec4 color, glm::vec3 emissive, float gloss,
                            float tintMix, float opaque = 1);
};

struct GlRenderer::View {
    glm::vec3 eye{0, 3, -10};
    glm::mat4 view{1}, proj{1}, viewProj{1};
    std::array<glm::vec4, 6> planes{};
    float reach = 340;
    bool modelsAsBoxes = false;  // a map: each whole model one box of its mean colour
    bool map = false;            // a top-down map's: draws the map-only shapes
    // Whether a sphere can show: within reach and not wholly behind any of the planes.
    bool sees(glm::vec3 centre, float radius) const {
        if (glm::length(centre - eye) - radius > reach) return false;
        for (auto& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
    // viewProj and the culling planes from view and proj.
    void finish() {
        viewProj = proj * view;
        glm::mat4 t = glm::transpose(viewProj);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
};

struct GlRenderer::Frame {
    RenderSettings* look = nullptr;
    Sky sky{};
    glm::vec3 fogColor{0};
    Impl::FrameLight light;
    bool perPixel = true;
    bool shadowMap = false;  // the main view's shadow map is drawn and valid
};

}  // namespace wf
