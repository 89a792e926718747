// Model: reading .glb files through tinygltf (Debian's libtinygltf-dev: one header, images
// decoded by stb_image, JSON by nlohmann-json, both already in the build), checked so that a
// broken file is an error line and never a read past a buffer.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE  // stb_image.h comes from /usr/include/stb, built in libstb
#include "platform/render/model.h"

#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace wf {

namespace {

using Mat = std::array<float, 16>;

// Column-major product a * b: element (row, column) sits at column * 4 + row. The right-hand
// matrix acts on a point first, so visit() must pass the parent's global matrix as a and the
// child's local one as b.
Mat mul(const Mat& a, const Mat& b) {
    Mat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[size_t(k * 4 + row)] * b[size_t(c * 4 + k)];
            r[size_t(c * 4 + row)] = s;
        }
    return r;
}

// Takes the point's w as 1 and never computes a resulting w, so it fits affine matrices only.
// Elements 12 to 14 are the translation.
Vec3 transformPoint(const Mat& m, const float p[3]) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// A full 16-number matrix wins over the separate parts. Otherwise a part of the wrong length, or a
// missing one, keeps its neutral value: no shift, no turn, scale 1.
Mat fromTrs(const tinygltf::Node& n) {
    Mat m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (n.matrix.size() == 16) {
        for (size_t i = 0; i < 16; ++i) m[i] = float(n.matrix[i]);
        return m;
    }
    double t[3] = {0, 0, 0}, s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1};
    if (n.translation.size() == 3) std::copy(n.translation.begin(), n.translation.end(), t);
    if (n.scale.size() == 3) std::copy(n.scale.begin(), n.scale.end(), s);
    if (n.rotation.size() == 4) std::copy(n.rotation.begin(), n.rotation.end(), q);
    double x = q[0], y = q[1], z = q[2], w = q[3];
    double len = std::sqrt(x * x + y * y + z * z + w * w);
    // The rotation formula below holds for unit quaternions only. One of length near zero skips
    // the division, and all zeros then give the identity rotation.
    if (len > 1e-12) x /= len, y /= len, z /= len, w /= len;
    // Written column by column, to match Mat. A quarter turn about y, q = (0, 0.7071, 0, 0.7071),
    // gives the first column (0, 0, -1): the x axis turns to -z.
    double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                   2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                   2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    // Each column is multiplied by its own axis's scale, so a point is scaled first, then rotated,
    // then moved by the translation.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) m[size_t(c * 4 + row)] = float(r[c * 3 + row] * s[c]);
    m[12] = float(t[0]), m[13] = float(t[1]), m[14] = float(t[2]);
    return m;
}

// Bounds-checked access to the file's numbers. floats() and indices() both go through accessor(),
// which checks the index, then span(), which checks the byte range, and only then touch the
// buffer. It holds references, so the glTF model and the error string must outlive it.
struct Reader {
    const tinygltf::Model& g;
    std::string& error;

    // Reads accessor `index` as `comps` numbers per element (normalised integers become 0..1).
    bool floats(int index, int comps, std::vector<float>& out) {
        const tinygltf::Accessor* a = accessor(index);
        if (!a) return false;
        if (tinygltf::GetNumComponentsInType(uint32_t(a->type)) != comps)
            return fail("accessor " + std::to_string(index) + " has the wrong type");
        const uint8_t* base;
        size_t stride, elem;
        if (!span(*a, index, base, stride, elem)) return false;
        // The output takes its full size before any value is checked, so after a failure it may be
        // partly filled and must not be used.
        out.resize(a->count * size_t(comps));
        for (size_t i = 0; i < a->count; ++i)
            for (int c = 0; c < comps; ++c) {
                // elem / comps is the size of one component. For packed float triples elem and
                // stride are 12, so component 1 of element 2 lies at 2 * stride + 4 = byte 28. The
                // multi-byte cases copy with memcpy because the address need not be aligned for
                // the type.
                const uint8_t* p = base + i * stride + elem / size_t(comps) * size_t(c);
                float v = 0;
                switch (a->componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT:
                        std::memcpy(&v, p, 4);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        // Scaled whether or not the accessor is flagged as normalised: 255 becomes
                        // 1.0, 51 becomes 0.2.
                        v = float(*p) / 255.0f;
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t u;
                        std::memcpy(&u, p, 2);
                        v = float(u) / 65535.0f;
                        break;
                    }
                    default:
                        return fail("accessor " + std::to_string(index) +
                                    " has an unsupported component type");
                }
                // Stops NaN and infinity here, before they can spread into the normals and the
                // bounds.
                if (!std::isfinite(v))
                    return fail("accessor " + std::to_string(index) + " holds a non-finite number");
                out[i * size_t(comps) + size_t(c)] = v;
            }
        return true;
    }

    // Widens 8, 16 or 32 bit indices to 32 bits. vertexCount is the size of the primitive's
    // position array, so the positions have to be read first.
    bool indices(int index, size_t vertexCount, std::vector<uint32_t>& out) {
        const tinygltf::Accessor* a = accessor(index);
        if (!a) return false;
        if (a->type != TINYGLTF_TYPE_SCALAR)
            return fail("index accessor " + std::to_string(index) + " is not scalar");
        const uint8_t* base;
        size_t stride, elem;
        if (!span(*a, index, base, stride, elem)) return false;
        out.resize(a->count);
        for (size_t i = 0; i < a->count; ++i) {
            const uint8_t* p = base + i * stride;
            uint32_t v;
            switch (a->componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = *p;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t u;
                    std::memcpy(&u, p, 2);
                    v = u;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&v, p, 4);
                    break;
                default:
                    return fail("index accessor " + std::to_string(index) +
                                " has an unsupported component type");
            }
            // computeNormals() and later users index the vertices with these values unchecked, so
            // this test is what keeps them in range. With 24 vertices the highest accepted index
            // is 23.
            if (v >= vertexCount)
                return fail("index accessor " + std::to_string(index) +
                            " points past the vertices");
            out[i] = v;
        }
        return true;
    }

    // Always returns false, so a caller can record the reason and leave in one statement. The text
    // is built before it is assigned, which lets convert() put a prefix before the current error:
    // "accessor 7 is out of range" becomes "mesh 2: accessor 7 is out of range".
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }

  private:
    // The returned pointer points into g and is null after a failure, with the error already set.
    // Sparse accessors are refused because the readers only look at the plain buffer view and
    // would miss the replaced values.
    const tinygltf::Accessor* accessor(int index) {
        if (index < 0 || size_t(index) >= g.accessors.size()) {
            fail("accessor " + std::to_string(index) + " is out of range");
            return nullptr;
        }
        const auto& a = g.accessors[size_t(index)];
        if (a.sparse.isSparse) {
            fail("accessor " + std::to_string(index) + " is sparse (not supported)");
            return nullptr;
        }
        return &a;
    }

    // Works out where the accessor's elements lie: base is the first element, stride the distance
    // between elements, elem the bytes of one element. base is set only on success.
    bool span(const tinygltf::Accessor& a, int index, const uint8_t*& base, size_t& stride,
              size_t& elem) {
        if (a.bufferView < 0 || size_t(a.bufferView) >= g.bufferViews.size())
            return fail("accessor " + std::to_string(index) + " has no buffer view");
        const auto& view = g.bufferViews[size_t(a.bufferView)];
        if (view.buffer < 0 || size_t(view.buffer) >= g.buffers.size())
            return fail("buffer view " + std::to_string(a.bufferView) + " has no buffer");
        const auto& buf = g.buffers[size_t(view.buffer)].data;
        int comp = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
        int n = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        if (comp <= 0 || n <= 0)
            return fail("accessor " + std::to_string(index) + " has an unknown type");
        elem = size_t(comp) * size_t(n);
        // A stride of 0 in the view means tightly packed elements.
        stride = view.byteStride ? view.byteStride : elem;
        size_t start = view.byteOffset + a.byteOffset;
        // The last element needs only its own bytes, not a whole stride: 3 elements of 12 bytes at
        // stride 16 need 2 * 16 + 12 = 44, not 48. A count of 0 is handled apart because count - 1
        // would wrap around.
        size_t need = a.count == 0 ? 0 : stride * (a.count - 1) + elem;
        // The order matters: each subtraction is reached only after the test before it has shown
        // that it cannot go below zero. The view must fit in the buffer, and the accessor in the
        // view.
        if (view.byteOffset > buf.size() || view.byteLength > buf.size() - view.byteOffset ||
            a.byteOffset > view.byteLength || need > view.byteLength - a.byteOffset)
            return fail("accessor " + std::to_string(index) + " reads past its buffer");
        base = buf.data() + start;
        return true;
    }
};

// Smooth normals from the triangles, for meshes that come without them.
void computeNormals(ModelPrimitive& p) {
    std::vector<Vec3> n(p.vertices.size());
    for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
        const float* a = p.vertices[p.indices[i]].pos;
        const float* b = p.vertices[p.indices[i + 1]].pos;
        const float* c = p.vertices[p.indices[i + 2]].pos;
        Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product is left unnormalised on purpose of weighting: its length is twice the
        // triangle's area, so large triangles pull a shared vertex's normal more than small ones.
        Vec3 f{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        for (int k = 0; k < 3; ++k) n[p.indices[i + size_t(k)]] += f;
    }
    for (size_t i = 0; i < n.size(); ++i) {
        float len = std::sqrt(n[i].x * n[i].x + n[i].y * n[i].y + n[i].z * n[i].z);
        // A vertex that no triangle uses, or whose triangles have no area or cancel out, has no
        // direction to normalise. It gets straight up instead of a division by zero.
        Vec3 d = len > 1e-12f ? n[i] * (1 / len) : Vec3{0, 1, 0};
        p.vertices[i].normal[0] = d.x, p.vertices[i].normal[1] = d.y, p.vertices[i].normal[2] = d.z;
    }
}

// The lit shader takes an opaque material's glow from its colour texture's alpha, one fetch for
// both: alpha becomes the emissive map's brightest channel, read at the same place. The colour
// image is changed in place when no other material could see its alpha (all that draw it are
// opaque and glow with this map or not at all); else the material gets its own copy (white
// without a colour image), one per pair of images.
int glowInAlpha(const tinygltf::Model& g, std::vector<ModelImage>& images,
                std::map<std::pair<int, int>, int>& made, int colour, int glow) {
    // Materials with the same colour and glow images share one result, so the work and any copy
    // are done once per pair.
    if (auto it = made.find({colour, glow}); it != made.end()) return it->second;
    auto imageOf = [&](const tinygltf::TextureInfo& t) {
        return t.index >= 0 && size_t(t.index) < g.textures.size()
                   ? g.textures[size_t(t.index)].source
                   : -1;
    };
    // Without a colour image there is nothing to change in place, so that case counts as shared
    // from the start and ends in a new image.
    bool shared = colour < 0;
    for (const auto& m : g.materials) {
        if (shared || imageOf(m.pbrMetallicRoughness.baseColorTexture) != colour) continue;
        // A material with a zero emissive factor does not glow, so whatever ends up in alpha makes
        // no difference to it. One that glows without a map does count against sharing, since
        // imageOf() gives -1 for it and the new alpha would dim its glow.
        bool glows = std::any_of(m.emissiveFactor.begin(), m.emissiveFactor.end(),
                                 [](double v) { return v != 0; });
        // Uses the same 0.99 cut as the transparent flag in convert(); change both together. A
        // see-through material needs the original alpha for its opacity, so it forces a copy.
        bool clear = m.alphaMode != "BLEND" && (m.pbrMetallicRoughness.baseColorFactor.size() < 4 ||
                                                m.pbrMetallicRoughness.baseColorFactor[3] >= 0.99);
        if (!clear || (glows && imageOf(m.emissiveTexture) != glow)) shared = true;
    }
    // This reference and out below may point into images, so both must be finished with before the
    // push_back, which can move the elements.
    const ModelImage& e = images[size_t(glow)];
    ModelImage copy;
    if (colour < 0) {
        copy.width = e.width, copy.height = e.height;
        copy.rgba.assign(size_t(e.width) * size_t(e.height) * 4, 255);
    } else if (shared) {
        copy = images[size_t(colour)];
    }
    // Colour and glow may be the same image. Working in place still holds then, because only alpha
    // is written and only red, green and blue are read.
    ModelImage& out = shared ? copy : images[size_t(colour)];
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Nearest-pixel lookup for maps of different sizes: with a colour image 4 wide and a
            // glow map 2 wide, x = 0 and 1 read column 0, x = 2 and 3 read column 1.
            size_t ex = size_t(x) * size_t(e.width) / size_t(out.width);
            size_t ey = size_t(y) * size_t(e.height) / size_t(out.height);
            const std::uint8_t* q = &e.rgba[(ey * size_t(e.width) + ex) * 4];
            out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + 3] =
                std::max({q[0], q[1], q[2]});
        }
    int index = colour;
    if (shared) {
        images.push_back(std::move(copy));
        index = int(images.size()) - 1;
    }
    return made[{colour, glow}] = index;
}

// Fills the model in dependency order: images, materials, meshes, nodes, bounds. Each stage checks
// its indices against the lists built before it. On false the model is only partly filled and has
// to be dropped, as loadModelFile() does.
bool convert(const tinygltf::Model& g, Model& out, std::string& error) {
    Reader rd{g, error};
    std::map<std::pair<int, int>, int> glowImages;
    std::set<int> glowSources;
    for (const auto& m : g.materials) {
        int t = m.emissiveTexture.index;
        if (t >= 0 && size_t(t) < g.textures.size())
            glowSources.insert(g.textures[size_t(t)].source);
    }
    // Every image gets an entry, even when its size or format does not fit, because materials
    // refer to images by position. Empty pixels mark an entry as unusable, and the materials test
    // for that.
    for (const auto& img : g.images) {
        ModelImage mi;
        if (img.width > 0 && img.height > 0 && img.component == 4 && img.bits == 8 &&
            img.image.size() == size_t(img.width) * size_t(img.height) * 4) {
            mi.width = img.width;
            mi.height = img.height;
            mi.rgba = img.image;
        }
        out.images.push_back(std::move(mi));  // an undecodable image leaves the colour plain
    }
    for (const auto& m : g.materials) {
        ModelMaterial mm;
        mm.name = m.name;
        const auto& pbr = m.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4)
            mm.baseColor = {float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                            float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])};
        // A material names a texture, and the texture names the image, so both steps need a range
        // check. If either fails the image stays -1 and only the base colour is used.
        int tex = pbr.baseColorTexture.index;
        if (tex >= 0 && size_t(tex) < g.textures.size()) {
            int src = g.textures[size_t(tex)].source;
            if (src >= 0 && size_t(src) < out.images.size() &&
                !out.images[size_t(src)].rgba.empty())
                mm.image = src;
        }
        mm.metallic = float(std::clamp(pbr.metallicFactor, 0.0, 1.0));
        mm.roughness = float(std::clamp(pbr.roughnessFactor, 0.0, 1.0));
        if (m.emissiveFactor.size() == 3)
            mm.emissive = {float(m.emissiveFactor[0]), float(m.emissiveFactor[1]),
                           float(m.emissiveFactor[2]), 1};
        mm.transparent = m.alphaMode == "BLEND" || mm.baseColor.a < 0.99f;
        int glow = m.emissiveTexture.index;
        // Has to come after mm.image and mm.transparent are set, since both decide what happens
        // here. A transparent material is left out because its alpha already means opacity.
        if (!mm.transparent && glow >= 0 && size_t(glow) < g.textures.size()) {
            int src = g.textures[size_t(glow)].source;
            if (src >= 0 && size_t(src) < out.images.size() &&
                !out.images[size_t(src)].rgba.empty())
                mm.image = glowInAlpha(g, out.images, glowImages, mm.image, src);
        }
        out.materials.push_back(mm);
    }
    // An emissive map that no material draws as its colour need not be uploaded.
    for (size_t i = 0; i < out.images.size(); ++i) {
        bool drawn = std::any_of(out.materials.begin(), out.materials.end(),
                                 [&](const ModelMaterial& mm) { return mm.image == int(i); });
        // Only the pixels go; the entry stays so that later image indices keep their meaning.
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        if (!drawn && glowSources.count(int(i)))
            std::vector<std::uint8_t>().swap(out.images[i].rgba);
    }
    for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
        const auto& mesh = g.meshes[mi];
        ModelMesh om;
        om.name = mesh.name;
        for (const auto& prim : mesh.primitives) {
            // A mode of -1 means the file gave none, which counts as triangles. Strips and fans
            // are skipped too. A mesh may end up with no primitives but still keeps its place,
            // because nodes refer to meshes by index.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;  // lines, points
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end())
                return rd.fail("mesh " + std::to_string(mi) + " has a primitive without positions");
            std::vector<float> p, n, uv;
            if (!rd.floats(pos->second, 3, p))
                return rd.fail("mesh " + std::to_string(mi) + ": " + error);
            size_t count = p.size() / 3;
            if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
                if (!rd.floats(it->second, 3, n))
                    return rd.fail("mesh " + std::to_string(mi) + ": " + error);
                // The copy loop below reads one normal for each position, so a shorter array would
                // be read past its end. The same goes for the texture coordinates.
                if (n.size() != p.size())
                    return rd.fail("mesh " + std::to_string(mi) +
                                   ": normals and positions differ in count");
            }
            if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
                if (!rd.floats(it->second, 2, uv))
                    return rd.fail("mesh " + std::to_string(mi) + ": " + error);
                if (uv.size() / 2 != count)
                    return rd.fail("mesh " + std::to_string(mi) +
                                   ": texture coordinates and positions differ in count");
            }
            ModelPrimitive op;
            op.material = prim.material >= 0 && size_t(prim.material) < out.materials.size()
                              ? prim.material
                              : -1;
            // New vertices start as zeros, so missing texture coordinates stay (0, 0) and missing
            // normals wait for computeNormals().
            op.vertices.resize(count);
            for (size_t i = 0; i < count; ++i) {
                ModelVertex& v = op.vertices[i];
                std::copy_n(&p[i * 3], 3, v.pos);
                if (!n.empty()) std::copy_n(&n[i * 3], 3, v.normal);
                if (!uv.empty()) std::copy_n(&uv[i * 2], 2, v.uv);
            }
            if (prim.indices >= 0) {
                if (!rd.indices(prim.indices, count, op.indices))
                    return rd.fail("mesh " + std::to_string(mi) + ": " + error);
            } else {
                // Without an index list the vertices are taken in file order, three to a triangle.
                op.indices.resize(count);
                for (size_t i = 0; i < count; ++i) op.indices[i] = uint32_t(i);
            }
            // Drops a trailing incomplete triangle: 8 indices become 6.
            op.indices.resize(op.indices.size() / 3 * 3);
            // glTF is right-handed, the scene left-handed: x flips, and so does the winding.
            for (ModelVertex& v : op.vertices) v.pos[0] = -v.pos[0], v.normal[0] = -v.normal[0];
            // Mirroring alone would turn each triangle to face the other way; swapping two
            // corners, (0, 1, 2) to (0, 2, 1), turns it back.
            for (size_t i = 0; i + 2 < op.indices.size(); i += 3)
                std::swap(op.indices[i + 1], op.indices[i + 2]);
            // Runs after the flip and the swap, so the normals come out in the scene's frame and
            // must not be mirrored again.
            if (n.empty()) computeNormals(op);
            om.primitives.push_back(std::move(op));
        }
        out.meshes.push_back(std::move(om));
    }
    // Nodes, re-ordered parents first from the default scene's roots (or every parentless node).
    std::vector<int> parentOf(g.nodes.size(), -1);
    for (size_t i = 0; i < g.nodes.size(); ++i)
        for (int c : g.nodes[i].children) {
            // Gives each node at most one parent, which visit() relies on. Nodes that form a
            // closed ring each have a parent, so none of them is a root and the ring is never
            // visited.
            if (c < 0 || size_t(c) >= g.nodes.size() || parentOf[size_t(c)] != -1 || size_t(c) == i)
                return rd.fail("node " + std::to_string(i) + " has a bad child " +
                               std::to_string(c));
            parentOf[size_t(c)] = int(i);
        }
    std::vector<int> roots;
    int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
    // With no default scene the first one is used. If that index has no scene, every node without
    // a parent becomes a root.
    if (size_t(sceneIndex) < g.scenes.size()) {
        for (int r : g.scenes[size_t(sceneIndex)].nodes)
            if (r >= 0 && size_t(r) < g.nodes.size() && parentOf[size_t(r)] == -1)
                roots.push_back(r);
    } else {
        for (size_t i = 0; i < g.nodes.size(); ++i)
            if (parentOf[i] == -1) roots.push_back(int(i));
    }
    std::vector<bool> seen(g.nodes.size(), false);
    std::vector<Mat> global;
    // Depth first, appending a node before its children, so the parent's entry in global is ready
    // when a child needs it. For a root A with children B and C, where B has a child D, the new
    // order is A, B, D, C. Indices in out.nodes and global match, and differ from the file's.
    std::function<bool(int, int)> visit = [&](int src, int parent) {
        // Roots have no parent and other nodes have just one, so this is met when the scene lists
        // the same root twice.
        if (seen[size_t(src)])
            return rd.fail("node " + std::to_string(src) + " is reached twice (a cycle)");
        seen[size_t(src)] = true;
        const auto& gn = g.nodes[size_t(src)];
        int me = int(out.nodes.size());
        ModelNode on;
        on.name = gn.name;
        on.parent = parent;
        on.local = fromTrs(gn);
        for (int c = 0; c < 4; ++c)  // the same flip of x, on both sides of the transform
            for (int row = 0; row < 4; ++row)
                if ((c == 0) != (row == 0))
                    on.local[size_t(c * 4 + row)] = -on.local[size_t(c * 4 + row)];
        on.mesh = gn.mesh >= 0 && size_t(gn.mesh) < out.meshes.size() ? gn.mesh : -1;
        for (float f : on.local)
            if (!std::isfinite(f))
                return rd.fail("node " + std::to_string(src) + " has a non-finite transform");
        global.push_back(parent >= 0 ? mul(global[size_t(parent)], on.local) : on.local);
        out.nodes.push_back(on);
        if (parent >= 0)
            out.nodes[size_t(parent)].children.push_back(me);
        else
            out.roots.push_back(me);
        for (int c : gn.children)
            if (!visit(c, me)) return false;
        return true;
    };
    for (int r : roots)
        if (!visit(r, -1)) return false;
    // Rest-pose bounds.
    float inf = std::numeric_limits<float>::infinity();
    // Starting inside out makes the first point set both corners.
    Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (size_t i = 0; i < out.nodes.size(); ++i) {
        if (out.nodes[i].mesh < 0) continue;
        for (const auto& prim : out.meshes[size_t(out.nodes[i].mesh)].primitives)
            for (const auto& v : prim.vertices) {
                Vec3 w = transformPoint(global[i], v.pos);
                lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
                hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
            }
    }
    // Checked before the bounds are stored: one triangle means at least one vertex was measured,
    // so the infinite starting values are never kept.
    if (out.triangleCount() == 0) return rd.fail("it has no triangles to draw");
    out.boundsMin = lo;
    out.boundsMax = hi;
    return true;
}

}  // namespace

// With duplicate names the first node in parent-first order wins.
int Model::findNode(const std::string& nodeName) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == nodeName) return int(i);
    return -1;
}

// Counts what is drawn, not what is stored: a 12-triangle mesh used by three nodes counts 36, and
// a mesh on no node counts 0. The sum is capped at the largest int.
int Model::triangleCount() const {
    size_t n = 0;
    for (const auto& node : nodes)
        if (node.mesh >= 0)
            for (const auto& p : meshes[size_t(node.mesh)].primitives) n += p.indices.size() / 3;
    return int(std::min<size_t>(n, size_t(std::numeric_limits<int>::max())));
}

std::shared_ptr<Model> loadModelFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // The error_code form reports trouble by returning false instead of throwing, so a directory
    // or an unreachable path also ends as "not found".
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "not found";
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string err, warn;
    bool ok = false;
    try {
        ok = loader.LoadBinaryFromFile(&g, &err, &warn, file.string());
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // Inner line breaks become semicolons so the message fits on one log line: "a\nb\n" ends
        // as "a;b".
        for (char& c : err)
            if (c == '\n') c = ';';
        error = "not a readable glTF binary: " + (err.empty() ? std::string("unknown error") : err);
        return nullptr;
    }
    auto m = std::make_shared<Model>();
    m->file = file.string();
    if (!convert(g, *m, error)) return nullptr;
    return m;
}

std::shared_ptr<Model> placeholderModel(const std::string& name) {
    auto m = std::make_shared<Model>();
    m->name = name;
    m->placeholder = true;
    ModelImage checks;
    checks.width = checks.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Squares of 2 by 2 pixels, so each face shows 4 by 4 of them. Pixel (2, 0) gives 1 +
            // 0, which is odd, and so is dark.
            bool on = ((x / 2) + (y / 2)) % 2 == 0;
            std::uint8_t px[4] = {std::uint8_t(on ? 255 : 20), 0, std::uint8_t(on ? 255 : 20), 255};
            checks.rgba.insert(checks.rgba.end(), px, px + 4);
        }
    m->images.push_back(std::move(checks));
    ModelMaterial mat;
    mat.name = "placeholder";
    mat.image = 0;
    mat.emissive = {0.5f, 0.0f, 0.5f, 1};
    m->materials.push_back(mat);
    ModelPrimitive p;
    p.material = 0;
    const float h = 1;  // a 2 m box standing on the origin
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[] = {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                          {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                          {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (const Face& f : faces) {
        auto base = uint32_t(p.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners) {
            ModelVertex v{};
            for (int k = 0; k < 3; ++k) {
                // In each face u cross v equals n, which is what makes the corner order below run
                // the right way round. For the first face, corner (-1, -1) gives (1, -1, -1), and
                // raising y by h puts it at (1, 0, -1). Faces share no vertices, so their normals
                // stay flat.
                v.pos[k] = h * (f.n[k] + c[0] * f.u[k] + c[1] * f.v[k]);
                v.normal[k] = f.n[k];
            }
            v.pos[1] += h;
            v.uv[0] = (c[0] + 1) * 0.5f;
            v.uv[1] = (c[1] + 1) * 0.5f;
            p.vertices.push_back(v);
        }
        // Counter-clockwise seen from outside, as glTF winds its front faces.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.indices.push_back(base + i);
    }
    ModelMesh mesh;
    mesh.name = "placeholder";
    mesh.primitives.push_back(std::move(p));
    m->meshes.push_back(std::move(mesh));
    ModelNode node;
    node.name = "Placeholder";
    node.mesh = 0;
    m->nodes.push_back(node);
    m->roots.push_back(0);
    // Written by hand, so it must follow any change to h or to the lift above.
    m->boundsMin = {-h, 0, -h};
    m->boundsMax = {h, 2 * h, h};
    return m;
}

}  // namespace wf
