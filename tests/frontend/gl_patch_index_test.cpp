// Indexing a merged patch: drawn through its indices it must be the very triangle list it was
// built from (so the picture cannot change), with a vertex shared only where every attribute
// is the same.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/gl_internal.h"

namespace wf {
namespace {

std::vector<WorldVertex> placed(const std::vector<Vertex>& mesh, glm::vec3 at, glm::vec4 color) {
    std::vector<WorldVertex> out;
    for (const Vertex& v : mesh) out.push_back({v.pos + at, v.normal, color});
    return out;
}

TEST(PatchIndex, IndicesGiveBackTheTrianglesAndShareOnlyEqualVertices) {
    const glm::vec4 grey{0.5f, 0.5f, 0.5f, 0}, red{1, 0, 0, 0.4f};
    auto concat = [](std::vector<WorldVertex> a, const std::vector<WorldVertex>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<WorldVertex> triangles;
        size_t vertices;  // distinct ones
    };
    const Case cases[] = {
        // A corner of a box is three vertices: one for each face's normal.
        {"a box", placed(boxMesh(), {0, 0, 0}, grey), 24},
        {"two boxes apart",
         concat(placed(boxMesh(), {0, 0, 0}, grey), placed(boxMesh(), {3, 0, 0}, grey)), 48},
        // Touching at a face: there the corners take the other box's normal, but along the
        // top, bottom and sides the eight corners the two boxes share are equal.
        {"two boxes side by side",
         concat(placed(boxMesh(), {0, 0, 0}, grey), placed(boxMesh(), {1, 0, 0}, grey)), 40},
        {"the same box in another colour",
         concat(placed(boxMesh(), {0, 0, 0}, grey), placed(boxMesh(), {0, 0, 0}, red)), 48},
        {"the same box twice",
         concat(placed(boxMesh(), {0, 0, 0}, grey), placed(boxMesh(), {0, 0, 0}, grey)), 24},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        IndexedPatch p = indexTriangles(c.triangles);
        EXPECT_EQ(p.vertices.size(), c.vertices) << c.what;
        ASSERT_EQ(p.indices.size(), c.triangles.size()) << c.what;
        for (size_t i = 0; i < p.indices.size(); ++i) {
            ASSERT_LT(p.indices[i], p.vertices.size()) << c.what;
            EXPECT_EQ(std::memcmp(&p.vertices[p.indices[i]], &c.triangles[i], sizeof(WorldVertex)),
                      0)
                << c.what << ", index " << i;
        }
    }
    // A capsule's flat faces: each quad's two triangles share an edge, so fewer vertices than
    // corners, and still the same triangles.
    auto capsule = placed(roundMesh(1), {0, 0, 0}, grey);
    IndexedPatch p = indexTriangles(capsule);
    EXPECT_LT(p.vertices.size(), capsule.size() * 3 / 4);
    for (size_t i = 0; i < p.indices.size(); ++i)
        EXPECT_EQ(std::memcmp(&p.vertices[p.indices[i]], &capsule[i], sizeof(WorldVertex)), 0);
}

}  // namespace
}  // namespace wf
