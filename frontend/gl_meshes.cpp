// Meshes: the shape meshes, their instanced upload, and the merging of things that do not move
// into one indexed vertex buffer per patch of ground (rebuilt only where something changed).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "frontend/gl_internal.h"

namespace wf {
namespace gl {

namespace {

// Triangles with one normal per face, wound counter-clockwise seen from outside.
void addTri(std::vector<Vertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // The cross product's length is twice the triangle's area. The check below drops slivers
    // before the division, which would otherwise turn a zero-length normal into NaN.
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

// A flat quad's two triangles take the one normal of the quad (across its diagonals): each
// triangle's own would differ in the last bits, and the corners they share could not be one
// vertex in an indexed patch.
void addQuad(std::vector<Vertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    // The diagonals' cross product points the same way as the winding a, b, c, d. When it vanishes
    // the quad has no shared normal to take, so each triangle falls back to its own in addTri.
    glm::vec3 n = glm::cross(c - a, d - b);
    float len = glm::length(n);
    if (len < 1e-9f) {
        addTri(out, a, b, c);
        addTri(out, a, c, d);
        return;
    }
    n /= len;
    auto tri = [&](glm::vec3 p, glm::vec3 q, glm::vec3 r) {
        if (glm::length(glm::cross(q - p, r - p)) < 1e-9f) return;  // a corner folded flat
        out.push_back({p, n});
        out.push_back({q, n});
        out.push_back({r, n});
    };
    tri(a, b, c);
    tri(a, c, d);
}

// Cuts a triangle at the middle of its longest edge and recurses on the halves, so `out` receives
// whole triples whose edges are at most kMaxEdge, unless the depth limit stops it sooner.
void splitInto(std::vector<WorldVertex>& out, const WorldVertex& a, const WorldVertex& b,
               const WorldVertex& c, int depth = 0) {
    float ab = glm::length(b.pos - a.pos), bc = glm::length(c.pos - b.pos),
          ca = glm::length(a.pos - c.pos);
    float longest = std::max({ab, bc, ca});
    // An edge is cut only while it is longer than kMaxEdge, and then at its midpoint. Two
    // triangles sharing an edge therefore cut it at the same points, and no crack opens between
    // them. The depth limit bounds the recursion and lets a huge triangle through with edges still
    // too long.
    if (longest <= kMaxEdge || depth > 24) {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
        return;
    }
    auto mid = [](const WorldVertex& p, const WorldVertex& q) {
        // The midpoint takes normal and colour from one end without blending. That is exact as
        // long as all three corners carry the same ones, as they do for the flat faces emit passes
        // in.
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

// Gives each distinct vertex the next free index at its first appearance and keeps the triangles
// in order. A quad arriving as a b c a c d leaves as the vertices a b c d and the indices 0 1 2 0
// 2 3.
IndexedPatch indexTriangles(const std::vector<WorldVertex>& triangles) {
    // Equal vertices are equal bit for bit: a corner two faces share has one normal only when
    // the faces lie in one plane, so flat shading and per-vertex light stay as they were.
    struct Key {
        // Comparing words instead of floats makes 0.0 and -0.0 different keys. That costs at most
        // a duplicate vertex, never a wrong merge.
        std::array<std::uint32_t, sizeof(WorldVertex) / 4> bits;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            std::uint64_t h = 1469598103934665603ull;
            for (std::uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
            // Multiplication carries only upwards, so the low bits of h depend on the low bits of
            // the words alone, and those are zero in round floats such as 0.5. Folding the high
            // bits down spreads such keys over the buckets.
            return size_t(h ^ (h >> 29));
        }
    };
    // The memcpy below fills the key with exactly one vertex, so the vertex must be a whole number
    // of 32-bit words and the key no larger than it.
    static_assert(sizeof(WorldVertex) % 4 == 0 && sizeof(Key) == sizeof(WorldVertex));
    IndexedPatch out;
    out.indices.reserve(triangles.size());
    std::unordered_map<Key, std::uint32_t, Hash> seen;
    seen.reserve(triangles.size());
    for (const WorldVertex& v : triangles) {
        Key k;
        std::memcpy(k.bits.data(), &v, sizeof v);
        // The size is read before the push_back, so a fresh vertex is stored under the very index
        // it is about to occupy. A known one keeps its earlier index.
        auto [it, fresh] = seen.try_emplace(k, std::uint32_t(out.vertices.size()));
        if (fresh) out.vertices.push_back(v);
        out.indices.push_back(it->second);
    }
    return out;
}

CellKey cellOf(float x, float z) {
    // Rounding down, not towards zero, keeps the cells either side of the origin apart: an x of
    // -0.5 * kCell gives -1, where a plain cast would give 0.
    auto cx = static_cast<long long>(std::floor(x / kCell));
    auto cz = static_cast<long long>(std::floor(z / kCell));
    // The x cell fills the upper 32 bits and the z cell the lower. Without the mask a negative z
    // would spread its sign over the x half; with it, cells (1, -1) pack to 0x1ffffffff.
    return (cx << 32) ^ (cz & 0xffffffffLL);
}

// A cube of edge 1 about the origin, to be sized by the model matrix. Corners 0 to 3 go round the
// -z face and 4 to 7 lie opposite them; six quads make 36 vertices.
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

// Radius 0.5 and height 1 along y. Each side adds a wall quad and one triangle of each cap, 12
// vertices in all, so 8 sides give 96. The walls are flat-shaded, one normal per side.
std::vector<Vertex> cylinderMesh(int sides) {
    std::vector<Vertex> v;
    const float r = 0.5f, h = 0.5f;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * float(M_PI) * float(i) / float(sides);
        float a1 = 2 * float(M_PI) * float(i + 1) / float(sides);
        glm::vec3 b0{r * std::cos(a0), -h, r * std::sin(a0)},
            b1{r * std::cos(a1), -h, r * std::sin(a1)};
        glm::vec3 t0{b0.x, h, b0.z}, t1{b1.x, h, b1.z};
        addQuad(v, b0, t0, t1, b1);
        addTri(v, {0, h, 0}, t1, t0);
        addTri(v, {0, -h, 0}, b0, b1);
    }
    return v;
}

// A sphere of radius 0.5 whose middle is stretched by `middle` (a capsule when > 0).
std::vector<Vertex> roundMesh(float middle, int rings, int sides) {
    std::vector<Vertex> v;
    const float r = 0.5f;
    auto point = [&](int ring, int side) {
        float phi = float(M_PI) * float(ring) / float(rings);  // 0 at the top
        float th = 2 * float(M_PI) * float(side) / float(sides);
        glm::vec3 p{r * std::sin(phi) * std::cos(th), r * std::cos(phi),
                    r * std::sin(phi) * std::sin(th)};
        // Moving the upper rings up and the lower ones down by half of `middle` makes the total
        // height 1 + middle: a middle of 1 reaches from y = -1 to y = 1.
        p.y += (ring <= rings / 2 ? 0.5f : -0.5f) * middle;
        return p;
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int s = 0; s < sides; ++s) {
            // The corners run a, b along the upper ring and c, d back along the lower one. At the
            // top a and b meet in the pole, and at the bottom c and d do, so those rings need one
            // triangle in place of a quad.
            glm::vec3 a = point(ring, s), b = point(ring, s + 1);
            glm::vec3 c = point(ring + 1, s + 1), d = point(ring + 1, s);
            if (ring == 0)
                addTri(v, a, c, d);
            else if (ring == rings - 1)
                addTri(v, a, b, d);
            else
                addQuad(v, a, b, c, d);
            if (middle > 0 && ring == rings / 2 - 1) {
                // The straight band between the two half spheres.
                glm::vec3 e = d - glm::vec3(0, middle, 0), f = c - glm::vec3(0, middle, 0);
                addQuad(v, d, c, f, e);
            }
        }
    return v;
}

// A unit square at y = 0 whose winding makes it face up, towards +y.
std::vector<Vertex> planeMesh() {
    std::vector<Vertex> v;
    addQuad(v, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
    return v;
}

}  // namespace gl

void GlRenderer::Impl::upload(int shape, std::vector<Vertex> mesh) {
    glBindVertexArray(vao[shape]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[shape]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.size() * sizeof(Vertex)), mesh.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(sizeof(glm::vec3)));
    // An attribute pointer remembers the array buffer bound when it is set. The mesh attributes
    // above are already tied to the vertex buffer, so the instance buffer can be bound now for the
    // instance slots.
    glBindBuffer(GL_ARRAY_BUFFER, ibo[shape]);
    instanceLayout(0);
    glBindVertexArray(0);
    vertexCount[shape] = GLsizei(mesh.size());
    // The copy kept here is what emit reads to merge things on the CPU. The move comes last
    // because the size and the data are needed before it.
    meshes[shape] = std::move(mesh);
}

// Records the layout into whatever vertex array and array buffer are bound, so the caller must
// bind both first. Colour comes per vertex here, in the slot kColorSlot.
void GlRenderer::Impl::worldLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                          reinterpret_cast<void*>(sizeof(glm::vec3)));
    glEnableVertexAttribArray(kColorSlot);
    glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                          reinterpret_cast<void*>(2 * sizeof(glm::vec3)));
}

void GlRenderer::Impl::release(Chunk& c) {
    if (c.vao) glDeleteVertexArrays(1, &c.vao);
    if (c.vbo) glDeleteBuffers(1, &c.vbo);
    if (c.ebo) glDeleteBuffers(1, &c.ebo);
    // Zeroed names make a second release harmless and let fill create new objects for the same
    // chunk.
    c.vao = c.vbo = c.ebo = 0;
}

// Creates the chunk's buffers on first use and afterwards replaces their contents, so a rebuilt
// patch keeps its names.
void GlRenderer::Impl::fill(Chunk& c, const std::vector<WorldVertex>& v) {
    if (!c.vao) {
        glGenVertexArrays(1, &c.vao);
        glGenBuffers(1, &c.vbo);
        glGenBuffers(1, &c.ebo);
    }
    IndexedPatch patch = indexTriangles(v);
    glBindVertexArray(c.vao);
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(patch.vertices.size() * sizeof(WorldVertex)),
                 patch.vertices.data(), GL_STATIC_DRAW);
    worldLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ebo);  // part of the vertex array's state
    // Indices count from 0, so 0x10000 vertices need 65535 at most, which still fits in 16 bits.
    if (patch.vertices.size() <= 0x10000) {
        // Half the index bytes for the many patches that fit.
        std::vector<std::uint16_t> shorts(patch.indices.begin(), patch.indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shorts.size() * sizeof(std::uint16_t)),
                     shorts.data(), GL_STATIC_DRAW);
        c.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     GLsizeiptr(patch.indices.size() * sizeof(std::uint32_t)), patch.indices.data(),
                     GL_STATIC_DRAW);
        c.indexType = GL_UNSIGNED_INT;
    }
    glBindVertexArray(0);
    c.count = GLsizei(patch.indices.size());
    // Inverted bounds let the first vertex set both corners. With no vertices they would stay
    // inverted; rebuild releases empty cells and does not bring them here.
    c.lo = glm::vec3(1e30f);
    c.hi = glm::vec3(-1e30f);
    for (auto& p : patch.vertices) {
        c.lo = glm::min(c.lo, p.pos);
        c.hi = glm::max(c.hi, p.pos);
    }
}

// Starts at the first index with no base vertex, so it suits chunks made by fill. The patches of
// fillWide need their firstByte and baseVertex as well.
void GlRenderer::Impl::draw(const Chunk& c) {
    glBindVertexArray(c.vao);
    glDrawElements(GL_TRIANGLES, c.count, c.indexType, nullptr);
}

// Bakes a thing's model matrix and colour into world-space triangles appended to `out`. Since the
// pose is frozen into the vertices, a change to the thing shows only after its patch is rebuilt.
void GlRenderer::Impl::emit(std::vector<WorldVertex>& out, const Tracked& t, bool split) const {
    // The inverse transpose keeps normals at right angles to their faces under uneven scale:
    // stretching x by 2 turns the normal direction (1, 1, 0) into (0.5, 1, 0), which is then
    // normalised.
    glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(t.model)));
    const auto& mesh = meshes[t.kind];
    glm::vec4 color = t.color;
    for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
        WorldVertex tri[3];
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = mesh[i + size_t(k)];
            glm::vec3 n = normalMat * v.normal;
            float len = glm::length(n);
            tri[k] = {glm::vec3(t.model * glm::vec4(v.pos, 1)), len > 0 ? n / len : n, color};
        }
        if (split)
            splitInto(out, tri[0], tri[1], tri[2]);
        else
            out.insert(out.end(), tri, tri + 3);
    }
}

// Refills the listed cells of small things and, if `wide` is set, every patch of large ones. A
// small thing goes whole into its own cell; large ones are cut up and shared among cells.
void GlRenderer::Impl::rebuild(const std::set<CellKey>& cells, bool wide) {
    std::map<CellKey, std::vector<WorldVertex>> verts;
    std::map<CellKey, int> counts;
    // An empty entry for each requested cell makes a cell that has lost its last thing still turn
    // up in the loop below, where its buffers are freed.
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
    // The lists hold pointers to the chunks, and some may just have been erased. This must run
    // before the early return too.
    refreshChunkLists();
    if (!wide) return;
    large.clear();  // their buffers are `wide`'s, refilled below
    // Narrow wide things first (a road before the ground under it): less overdraw.
    std::sort(wideOnes.begin(), wideOnes.end(),
              [](const Tracked* a, const Tracked* b) { return a->radius < b->radius; });
    std::map<CellKey, std::vector<WorldVertex>> wideVerts;
    std::vector<WorldVertex> tris;
    for (const Tracked* t : wideOnes) {
        tris.clear();
        // Splitting first keeps each triangle small, so sorting by centre puts a broad ground into
        // many patches. Triangles are appended in sorted order and indexing preserves it, so
        // narrow things stay first within each patch.
        emit(tris, *t, true);
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            // A triangle goes by its centre and may reach over the cell's border, which is why a
            // patch's bounds are measured from its vertices and not taken from the cell.
            glm::vec3 c = (tris[i].pos + tris[i + 1].pos + tris[i + 2].pos) / 3.0f;
            auto& dst = wideVerts[cellOf(c.x, c.z)];
            dst.insert(dst.end(), tris.begin() + long(i), tris.begin() + long(i) + 3);
        }
    }
    fillWide(wideVerts);
    refreshChunkLists();
}

// Packs all wide patches into one vertex and one index buffer, with each chunk describing its
// share. Patches can then be drawn without changing the vertex array.
void GlRenderer::Impl::fillWide(const std::map<CellKey, std::vector<WorldVertex>>& cells) {
    std::vector<WorldVertex> vertices;
    std::vector<std::uint32_t> indices;
    bool shortIndices = true;  // half the index bytes when every patch fits
    for (const auto& [k, v] : cells) {
        IndexedPatch patch = indexTriangles(v);
        Chunk& c = large[k];
        c.count = GLsizei(patch.indices.size());
        // Each patch's indices start from 0 and are shifted by baseVertex when drawn. After a
        // first patch of 4 vertices and 6 indices, the second has baseVertex 4 and starts at index
        // 6: byte 12 with short indices, 24 with long ones.
        c.baseVertex = GLint(vertices.size());
        c.firstByte = GLintptr(indices.size());  // in indices until the type is known
        c.lo = glm::vec3(1e30f);
        c.hi = glm::vec3(-1e30f);
        for (auto& p : patch.vertices) {
            c.lo = glm::min(c.lo, p.pos);
            c.hi = glm::max(c.hi, p.pos);
        }
        // The limit applies to each patch, not to the total, because indices are relative to
        // baseVertex. A single patch above it switches the whole shared buffer to 32 bits.
        shortIndices = shortIndices && patch.vertices.size() <= 0x10000;
        vertices.insert(vertices.end(), patch.vertices.begin(), patch.vertices.end());
        indices.insert(indices.end(), patch.indices.begin(), patch.indices.end());
    }
    if (!wide.vao) {
        glGenVertexArrays(1, &wide.vao);
        glGenBuffers(1, &wide.vbo);
        glGenBuffers(1, &wide.ebo);
    }
    glBindVertexArray(wide.vao);
    glBindBuffer(GL_ARRAY_BUFFER, wide.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(WorldVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    worldLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, wide.ebo);
    wide.indexType = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    if (shortIndices) {
        std::vector<std::uint16_t> shorts(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shorts.size() * sizeof(std::uint16_t)),
                     shorts.data(), GL_STATIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
    wide.count = GLsizei(indices.size());
    // Turns the index offsets into bytes, once per chunk. This relies on rebuild having cleared
    // `large`, since an older entry would have its offset multiplied again.
    for (auto& [k, c] : large) {
        c.indexType = wide.indexType;
        c.firstByte *=
            shortIndices ? GLintptr(sizeof(std::uint16_t)) : GLintptr(sizeof(std::uint32_t));
    }
}

// Rebuilds both pointer lists from the maps, and must follow any insertion or removal of chunks.
void GlRenderer::Impl::refreshChunkLists() {
    smallList.clear();
    for (auto& [k, c] : small) smallList.push_back(&c);
    largeList.clear();
    for (auto& [k, c] : large) largeList.push_back(&c);
}

}  // namespace wf
