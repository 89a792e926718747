// Models: each glTF primitive uploaded once (indexed, with its material and mipmapped texture)
// and shared by every renderer that draws the model; a renderer's nodes posed in world space
// only when it or a bound part moved; every view draws each primitive once, instanced. A model
// of one material in several parts (people, birds) is drawn whole, its parts posed by a palette.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/gl_internal.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"

namespace wf {

namespace {

// A model's vertices into `vbo`, laid out for the bound vertex array: position, normal, uv.
void bufferVertices(GLuint vbo, const std::vector<ModelVertex>& vertices) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ModelVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex),
                          reinterpret_cast<void*>(offsetof(ModelVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ModelVertex),
                          reinterpret_cast<void*>(offsetof(ModelVertex, uv)));
}

// Indices into `ebo`, the bound vertex array's element buffer.
void bufferIndices(GLuint ebo, const std::vector<std::uint32_t>& indices) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
}

// The longest edge of the triangles (the loader has checked every index).
float longestEdge(const std::vector<ModelVertex>& vertices,
                  const std::vector<std::uint32_t>& indices) {
    float longest = 0;
    auto at = [&](std::uint32_t i) { return glm::make_vec3(vertices[i].pos); };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        glm::vec3 a = at(indices[t]), b = at(indices[t + 1]), c = at(indices[t + 2]);
        longest =
            std::max({longest, glm::distance(a, b), glm::distance(b, c), glm::distance(c, a)});
    }
    return longest;
}

// How much a matrix stretches a length at most (its axes' longest).
float stretchOf(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                               glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

const GlRenderer::Impl::GpuModel& GlRenderer::Impl::gpuModel(const Model& model) {
    if (auto it = gpuModels.find(&model); it != gpuModels.end()) return it->second;
    GpuModel g;
    for (const ModelImage& img : model.images)
        g.textures.push_back(
            img.rgba.empty() ? 0 : uploadTexture(img.width, img.height, img.rgba.data(), true));
    for (const ModelMesh& mesh : model.meshes) {
        std::vector<int> ids;
        for (const ModelPrimitive& p : mesh.primitives) {
            GpuPrim gp;
            glGenVertexArrays(1, &gp.vao);
            glGenBuffers(1, &gp.vbo);
            glGenBuffers(1, &gp.ebo);
            glBindVertexArray(gp.vao);
            bufferVertices(gp.vbo, p.vertices);
            bufferIndices(gp.ebo, p.indices);
            glBindVertexArray(0);
            gp.count = GLsizei(p.indices.size());
            gp.longestEdge = longestEdge(p.vertices, p.indices);
            gp.texture = whiteTex;
            if (p.material >= 0) {
                const ModelMaterial& mat = model.materials[size_t(p.material)];
                gp.color = {mat.baseColor.r, mat.baseColor.g, mat.baseColor.b, mat.baseColor.a};
                gp.emissive = {mat.emissive.r, mat.emissive.g, mat.emissive.b};
                // Shine from smoothness; metal shines more.
                gp.gloss =
                    std::clamp((1.0f - mat.roughness) * (0.6f + 0.4f * mat.metallic), 0.0f, 1.0f);
                gp.transparent = mat.transparent;
                gp.paint = mat.name.rfind("Paint", 0) == 0;
                if (mat.image >= 0 && g.textures[size_t(mat.image)])
                    gp.texture = g.textures[size_t(mat.image)];
            }
            ids.push_back(int(prims.size()));
            prims.push_back(gp);
        }
        g.meshPrims.push_back(std::move(ids));
    }
    addWhole(model, g);
    primBatch.resize(prims.size());
    wholeBatch.resize(prims.size());
    wholeFirst.resize(prims.size());
    // The mean colour: each primitive's material colour times its texture's mean texel,
    // weighted by its triangles.
    glm::dvec3 sum(0);
    double weight = 0;
    std::vector<glm::dvec3> imageMean(model.images.size(), glm::dvec3(1));
    for (size_t i = 0; i < model.images.size(); ++i) {
        const auto& px = model.images[i].rgba;
        if (px.size() < 4) continue;
        glm::dvec3 s(0);
        size_t n = px.size() / 4, step = std::max<size_t>(1, n / 4096);
        size_t taken = 0;
        for (size_t p = 0; p < n; p += step, ++taken)
            s += glm::dvec3(px[p * 4], px[p * 4 + 1], px[p * 4 + 2]) / 255.0;
        imageMean[i] = s / double(std::max<size_t>(taken, 1));
    }
    for (const ModelMesh& mesh : model.meshes)
        for (const ModelPrimitive& p : mesh.primitives) {
            if (p.material < 0) continue;
            const ModelMaterial& mat = model.materials[size_t(p.material)];
            if (mat.transparent) continue;
            glm::dvec3 c(mat.baseColor.r, mat.baseColor.g, mat.baseColor.b);
            if (mat.image >= 0 && size_t(mat.image) < imageMean.size())
                c *= imageMean[size_t(mat.image)];
            double w = double(p.indices.size());
            sum += c * w;
            weight += w;
        }
    if (weight > 0) g.farColor = glm::vec4(glm::vec3(sum / weight), 0);
    return gpuModels.emplace(&model, std::move(g)).first->second;
}

void GlRenderer::Impl::addWhole(const Model& model, GpuModel& g) {
    // The parts by how they are drawn: opaque or glass, their texture, and whether their
    // triangles are short enough for the lamps' light per vertex. A plain part (lamps, a lit
    // window) goes with the textured parts of its kind, its material taking none of the texture:
    // one draw more costs more than a few pixels' fetch.
    struct Part {
        size_t node;
        const ModelPrimitive* p;
        int prim;
    };
    struct Group {
        bool transparent;
        GLuint texture;
        bool fine;
        std::vector<Part> parts;
        bool same(const Group& o) const { return transparent == o.transparent && fine == o.fine; }
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        int mesh = model.nodes[i].mesh;
        if (mesh < 0) continue;
        const auto& meshPrims = model.meshes[size_t(mesh)].primitives;
        for (size_t k = 0; k < meshPrims.size(); ++k) {
            int id = g.meshPrims[size_t(mesh)][k];
            const GpuPrim& gp = prims[size_t(id)];
            Group kind{gp.transparent, gp.texture, gp.longestEdge <= kVertexLampEdge, {}};
            auto at = std::find_if(groups.begin(), groups.end(), [&](const Group& grp) {
                return grp.same(kind) && grp.texture == kind.texture;
            });
            if (at == groups.end()) at = groups.insert(groups.end(), std::move(kind));
            at->parts.push_back({i, &meshPrims[k], id});
        }
    }
    for (auto plain = groups.begin(); plain != groups.end();) {
        auto textured = std::find_if(groups.begin(), groups.end(), [&](const Group& grp) {
            return grp.same(*plain) && grp.texture != whiteTex;
        });
        if (plain->texture != whiteTex || textured == groups.end()) {
            ++plain;
            continue;
        }
        textured->parts.insert(textured->parts.end(), plain->parts.begin(), plain->parts.end());
        plain = groups.erase(plain);
    }
    for (Group& grp : groups) {
        if (grp.parts.size() < 2) continue;  // one part draws as well on its own
        // The group's materials, in the order met; parts beyond the table's room stay apart.
        std::vector<int> materials;
        std::vector<ModelVertex> vertices;
        std::vector<glm::vec2> partOf;  // node, material
        std::vector<std::uint32_t> indices;
        std::vector<int> taken;
        GpuPrim gp;
        for (const Part& part : grp.parts) {
            auto at = std::find(materials.begin(), materials.end(), part.p->material);
            if (at == materials.end()) {
                if (materials.size() == size_t(kPaletteMaterials)) continue;
                at = materials.insert(materials.end(), part.p->material);
                const GpuPrim& mat = prims[size_t(part.prim)];
                float texMix = mat.texture == grp.texture && grp.texture != whiteTex ? 1.0f : 0.0f;
                gp.materials.push_back(mat.color);
                gp.materials.push_back(glm::vec4(mat.emissive, mat.gloss));
                gp.materials.push_back({mat.paint ? 1.0f : 0.0f, texMix, 0, 0});
                gp.tinted = gp.tinted || mat.paint;
            }
            auto first = std::uint32_t(vertices.size());
            vertices.insert(vertices.end(), part.p->vertices.begin(), part.p->vertices.end());
            partOf.resize(vertices.size(),
                          glm::vec2(float(part.node), float(at - materials.begin())));
            for (std::uint32_t k : part.p->indices) indices.push_back(first + k);
            taken.push_back(part.prim);
        }
        if (taken.size() < 2) continue;
        for (int id : taken) prims[size_t(id)].inWhole = true;
        std::sort(taken.begin(), taken.end());
        gp.parts = int(std::unique(taken.begin(), taken.end()) - taken.begin());
        gp.palette = true;
        gp.texture = grp.texture;
        gp.transparent = grp.transparent;
        glGenVertexArrays(1, &gp.vao);
        glGenBuffers(1, &gp.vbo);
        glGenBuffers(1, &gp.ebo);
        glGenBuffers(1, &gp.partVbo);
        glBindVertexArray(gp.vao);
        bufferVertices(gp.vbo, vertices);
        glBindBuffer(GL_ARRAY_BUFFER, gp.partVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(partOf.size() * sizeof(glm::vec2)), partOf.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(kInstanceSlot);
        glVertexAttribPointer(kInstanceSlot, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
        bufferIndices(gp.ebo, indices);
        glBindVertexArray(0);
        gp.count = GLsizei(indices.size());
        gp.longestEdge = longestEdge(vertices, indices);
        int id = int(prims.size());
        if (g.whole < 0) g.whole = id;
        gp.paletteKey = g.whole;
        prims.push_back(std::move(gp));
        prims[size_t(g.whole)].group.push_back(id);
    }
}

namespace {

glm::mat4 localOf(const SceneObject& o) {
    Vec3 p = o.localPosition(), s = o.localScale();
    Quat q = o.localRotation();
    glm::mat4 m = glm::translate(glm::mat4(1), toGlm(p));
    m *= glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    return glm::scale(m, toGlm(s));
}

}  // namespace

void GlRenderer::Impl::poseModel(const Renderer& r, const glm::mat4& objectMatrix,
                                 ModelItem& item) {
    const Model& model = *r.modelData();
    const GpuModel& g = gpuModel(model);
    item.objectMatrix = objectMatrix;
    item.draws.clear();
    item.animated = false;
    glm::vec4 tint{r.tint.r, r.tint.g, r.tint.b, 0};  // no gloss from the instance: materials say
    int start = r.rootNode();
    if (start == -2) return;
    // Parents come before children, so one pass poses the tree; a hidden bound object hides
    // its node and everything under it.
    std::vector<glm::mat4> global(model.nodes.size());
    std::vector<char> shown(model.nodes.size(), 0);
    auto pose = [&](int i, const glm::mat4& parent, bool atObject) {
        const ModelNode& n = model.nodes[size_t(i)];
        glm::mat4 local = atObject ? glm::mat4(1) : glm::make_mat4(n.local.data());
        if (const SceneObject* o = r.nodeObject(i)) {
            item.animated = true;
            if (!o->activeInHierarchy()) return;
            local = local * localOf(*o);
        }
        global[size_t(i)] = parent * local;
        shown[size_t(i)] = 1;
    };
    if (start >= 0) {
        pose(start, objectMatrix, true);
        for (size_t i = size_t(start) + 1; i < model.nodes.size(); ++i) {
            int p = model.nodes[i].parent;
            if (p >= start && shown[size_t(p)]) pose(int(i), global[size_t(p)], false);
        }
    } else {
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            int p = model.nodes[i].parent;
            if (p < 0)
                pose(int(i), objectMatrix, false);
            else if (shown[size_t(p)])
                pose(int(i), global[size_t(p)], false);
        }
    }
    // Only the whole model: one node of a kit would shade every part of the kit.
    item.whole = start == -1 ? g.whole : -1;
    if (item.whole >= 0) {
        // A node's matrix as its top three rows (the last is always 0 0 0 1): a texel fewer to
        // fetch per vertex. A hidden node's rows are zero and take its parts to one point: no
        // triangle of them shows.
        item.palette.assign(model.nodes.size() * kPaletteNodeTexels + 1, glm::vec4(0));
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            if (!shown[i]) continue;
            const glm::mat4 rows = glm::transpose(global[i]);
            for (int r = 0; r < kPaletteNodeTexels; ++r)
                item.palette[i * kPaletteNodeTexels + size_t(r)] = rows[r];
        }
        item.palette.back() = tint;
    }
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        int mesh = model.nodes[i].mesh;
        if (!shown[i] || mesh < 0) continue;
        for (int prim : g.meshPrims[size_t(mesh)]) item.draws.push_back({prim, {global[i], tint}});
        // The node's extent, from the model's bounds placed by its pose (cheap and a little loose).
        glm::vec3 c = glm::vec3(global[i][3]);
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    glm::vec3 bmin = toGlm(model.boundsMin), bmax = toGlm(model.boundsMax);
    glm::vec3 mc = glm::vec3(objectMatrix * glm::vec4((bmin + bmax) * 0.5f, 1));
    float scale =
        std::max({glm::length(glm::vec3(objectMatrix[0])), glm::length(glm::vec3(objectMatrix[1])),
                  glm::length(glm::vec3(objectMatrix[2]))});
    float r0 = 0.5f * glm::length(bmax - bmin) * scale;
    if (start >= 0 && !item.draws.empty()) {
        // One node of a kit: centred on what it draws, as large as the whole model at most.
        mc = (lo + hi) * 0.5f;
        r0 = std::min(r0, 0.5f * glm::length(hi - lo) + 0.5f * glm::length(bmax - bmin) * scale);
    }
    item.centre = mc;
    item.radius = r0 * 1.15f + 0.05f;  // parts that move leave the rest pose's box a little
    item.farColor = g.farColor;
}

glm::mat4 GlRenderer::Impl::boundsBox(const Model& model, const glm::mat4& objectMatrix) {
    glm::vec3 bmin = toGlm(model.boundsMin), bmax = toGlm(model.boundsMax);
    return objectMatrix * glm::translate(glm::mat4(1), (bmin + bmax) * 0.5f) *
           glm::scale(glm::mat4(1), glm::max(bmax - bmin, glm::vec3(0.05f)));
}

bool GlRenderer::Impl::farImpostor(const Renderer& r, const glm::mat4& objectMatrix,
                                   float detailDistance, ModelItem& item) const {
    // Whole small models only: a node of a kit is sized by the kit's bounds.
    if (!haveEye || r.rootNode() != -1) return false;
    if (std::memcmp(&item.boxOf, &objectMatrix, sizeof objectMatrix) != 0) {
        const glm::mat4& box = item.box = boundsBox(*r.modelData(), objectMatrix);
        item.boxOf = objectMatrix;
        item.boxCentre = glm::vec3(box[3]);
        item.boxRadius = 0.5f * glm::length(glm::vec3(glm::length(glm::vec3(box[0])),
                                                      glm::length(glm::vec3(box[1])),
                                                      glm::length(glm::vec3(box[2]))));
    }
    float radius = item.boxRadius;
    if (radius > kSmallModelRadius ||
        glm::length(item.boxCentre - lastEye) - radius <= detailDistance)
        return false;
    item.objectMatrix = objectMatrix;
    item.impostor = item.box;
    item.centre = item.boxCentre;
    item.radius = radius;
    return true;
}

void GlRenderer::Impl::releaseModels() {
    for (auto& p : prims) {
        glDeleteVertexArrays(1, &p.vao);
        glDeleteBuffers(1, &p.vbo);
        glDeleteBuffers(1, &p.ebo);
        if (p.partVbo) glDeleteBuffers(1, &p.partVbo);
    }
    prims.clear();
    for (auto& [m, g] : gpuModels)
        for (GLuint t : g.textures)
            if (t) glDeleteTextures(1, &t);
    gpuModels.clear();
    if (modelIbo) glDeleteBuffers(1, &modelIbo);
    modelIbo = 0;
    if (paletteTex) glDeleteTextures(1, &paletteTex);
    if (paletteBuf) glDeleteBuffers(1, &paletteBuf);
    paletteTex = paletteBuf = 0;
}

void GlRenderer::Impl::uploadPalette() {
    if (paletteUpload.empty()) return;
    bool fresh = !paletteBuf;
    if (fresh) glGenBuffers(1, &paletteBuf);
    glBindBuffer(GL_TEXTURE_BUFFER, paletteBuf);
    auto bytes = GLsizeiptr(paletteUpload.size() * sizeof(glm::vec4));
    // A fresh store each view, as for the instances.
    paletteBytes = std::max({bytes, paletteBytes, GLsizeiptr(4096)});
    glBufferData(GL_TEXTURE_BUFFER, paletteBytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_TEXTURE_BUFFER, 0, bytes, paletteUpload.data());
    if (fresh) {  // the buffer exists once bound: only then can the texture view it
        glGenTextures(1, &paletteTex);
        glBindTexture(GL_TEXTURE_BUFFER, paletteTex);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, paletteBuf);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
    }
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

void GlRenderer::drawModels(const View& v, const Frame& f, RenderStats& stats, bool transparent,
                            bool shadows, Layer layer) {
    Impl& m = *impl_;
    if (!transparent) {
        // Cull per renderer, then gather every visible node-primitive by primitive.
        for (int p : m.primUsed) {
            m.primBatch[size_t(p)].clear();
            m.wholeBatch[size_t(p)].clear();
            m.primMoves[size_t(p)] = 0;
            m.primCoarse[size_t(p)] = 0;
        }
        m.primUsed.clear();
        m.primMoves.resize(m.primBatch.size());
        m.primCoarse.resize(m.primBatch.size());
        m.nearItems.clear();
        for (const Impl::ModelItem* item : m.modelList) {
            // Far ones (and all in a map) go as their boxes, with the shapes.
            if (item->far || (v.modelsAsBoxes && item->boxed) || !Impl::inLayer(*item, layer))
                continue;
            if (item->draws.empty() || !v.sees(item->centre, item->radius)) {
                ++stats.instancesCulled;
                continue;
            }
            ++stats.instancesDrawn;
            m.nearItems.push_back({glm::length(item->centre - v.eye) - item->radius, item});
        }
        // Near to far, so each primitive's instances and the primitives themselves go front to
        // back: what the near houses hide is then dropped by the depth test before it is shaded.
        std::sort(m.nearItems.begin(), m.nearItems.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [dist, item] : m.nearItems) {
            const bool whole = item->whole >= 0;
            if (whole) {
                auto& b = m.wholeBatch[size_t(item->whole)];
                const auto& group = m.prims[size_t(item->whole)].group;
                if (b.empty()) m.primUsed.insert(m.primUsed.end(), group.begin(), group.end());
                b.push_back(item);
                for (int p : group) m.primMoves[size_t(p)] |= char(item->moves);
                for (int p : group)
                    m.primCoarse[size_t(p)] |=
                        char(m.prims[size_t(p)].longestEdge * stretchOf(item->objectMatrix) >
                             kVertexLampEdge);
            }
            for (const auto& d : item->draws) {
                if (whole && m.prims[size_t(d.prim)].inWhole) continue;
                auto& b = m.primBatch[size_t(d.prim)];
                if (b.empty()) m.primUsed.push_back(d.prim);
                b.push_back(d.inst);
                m.primMoves[size_t(d.prim)] |= char(item->moves);
                m.primCoarse[size_t(d.prim)] |=
                    char(m.prims[size_t(d.prim)].longestEdge * stretchOf(d.inst.model) >
                         kVertexLampEdge);
            }
        }
        // One upload for the whole view; each draw points the instance slots at its share.
        m.primUpload.clear();
        for (int p : m.primUsed) {
            auto& b = m.primBatch[size_t(p)];
            m.primUpload.insert(m.primUpload.end(), b.begin(), b.end());
        }
        // The whole models' palettes: per instance its node matrices, then its colour.
        m.paletteUpload.clear();
        for (int p : m.primUsed) {
            m.wholeFirst[size_t(p)] = GLint(m.paletteUpload.size());
            for (const Impl::ModelItem* item : m.wholeBatch[size_t(p)])
                m.paletteUpload.insert(m.paletteUpload.end(), item->palette.begin(),
                                       item->palette.end());
        }
        m.uploadPalette();
        if (m.primUpload.empty() && m.paletteUpload.empty()) return;
        if (!m.modelIbo) glGenBuffers(1, &m.modelIbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.modelIbo);
        auto bytes = GLsizeiptr(m.primUpload.size() * sizeof(Instance));
        if (bytes > m.modelIboBytes) {
            m.modelIboBytes = std::max(bytes * 2, GLsizeiptr(256 * sizeof(Instance)));
            glBufferData(GL_ARRAY_BUFFER, m.modelIboBytes, nullptr, GL_STREAM_DRAW);
        } else {
            glBufferData(GL_ARRAY_BUFFER, m.modelIboBytes, nullptr,
                         GL_STREAM_DRAW);  // a fresh store
        }
        if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m.primUpload.data());
    }
    if (m.primUsed.empty()) return;
    if (m.paletteTex) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_BUFFER, m.paletteTex);
    }
    // Textured and plain primitives take their own builds; each is set up once per pass.
    const Impl::LitUniforms* current = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, m.modelIbo);
    GLintptr offset = 0;
    for (int p : m.primUsed) {
        const Impl::GpuPrim& gp = m.prims[size_t(p)];
        auto n = GLsizei(gp.palette ? m.wholeBatch[size_t(gp.paletteKey)].size()
                                    : m.primBatch[size_t(p)].size());
        GLintptr here = offset;
        if (!gp.palette) offset += GLintptr(n) * GLintptr(sizeof(Instance));
        if (gp.transparent != transparent) continue;
        // Where only moving things cast, what stands still takes no shadow lookups: the
        // moving ones' shadows fall on the road and on each other.
        bool shadowed = shadows && (shadowFixedCasters_ || m.primMoves[size_t(p)]);
        const Impl::LitUniforms& u =
            m.litFor(f.perPixel, shadowed, gp.texture != m.whiteTex, false, !f.light.lamps.empty(),
                     gp.palette, !m.primCoarse[size_t(p)]);
        if (&u != current) {
            Impl::setLight(u, f.light, v.viewProj, v.eye, shadowed);
            current = &u;
        }
        Impl::setMaterial(u, gp.color, gp.emissive, gp.gloss, gp.paint ? 1.0f : 0.0f,
                          gp.transparent ? 0.0f : 1.0f);
        glBindTexture(GL_TEXTURE_2D, gp.texture);
        glBindVertexArray(gp.vao);
        if (gp.palette) {
            glUniform1i(u.paletteFirst, m.wholeFirst[size_t(gp.paletteKey)]);
            glUniform1i(u.paletteStride,
                        GLint(m.wholeBatch[size_t(gp.paletteKey)][0]->palette.size()));
            glUniform1i(u.tinted, gp.tinted);
            glUniform4fv(u.materials, GLsizei(gp.materials.size()),
                         glm::value_ptr(gp.materials[0]));
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, m.modelIbo);
            instanceLayout(here);
        }
        glDrawElementsInstanced(GL_TRIANGLES, gp.count, GL_UNSIGNED_INT, nullptr, n);
        m.drew(gp.parts);
        ++stats.drawCalls;
        stats.triangles += long(gp.count / 3) * n;
    }
    glBindVertexArray(0);
    if (m.paletteTex) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        glActiveTexture(GL_TEXTURE0);
    }
}

}  // namespace wf
