// Models: reading .glb files (good, missing, cut short, junk), the shared cache with its one log
// line and placeholder, nodes following named objects, and the render lists.
#include "platform/render/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_world.h"
#include "platform/render/renderer.h"

namespace wf {
namespace {

const std::filesystem::path kContent = std::filesystem::path(WF_TEST_DIR) / "frontend" / "content";

TEST(RenderModel, TheTestBusKeepsItsNamedNodesMeshesAndMaterials) {
    std::string error;
    auto m = loadModelFile(kContent / "models" / "testbus.glb", error);
    ASSERT_TRUE(m) << error;
    EXPECT_FALSE(m->placeholder);
    for (const char* name :
         {"Bus", "Body", "DoorFront", "WheelFL", "WheelRR", "Lamps", "HeadLampL"})
        EXPECT_GE(m->findNode(name), 0) << name;
    EXPECT_EQ(m->findNode("Nope"), -1);
    // Parents come before their children, and the tree is as written.
    for (size_t i = 0; i < m->nodes.size(); ++i) EXPECT_LT(m->nodes[i].parent, int(i));
    int lamps = m->findNode("Lamps");
    EXPECT_EQ(m->nodes[size_t(m->findNode("HeadLampL"))].parent, lamps);
    EXPECT_EQ(m->roots.size(), 1u);
    // Indexed: a box is 24 vertices and 12 triangles.
    const ModelMesh& body = m->meshes[size_t(m->nodes[size_t(m->findNode("Body"))].mesh)];
    ASSERT_EQ(body.primitives.size(), 1u);
    EXPECT_EQ(body.primitives[0].vertices.size(), 24u);
    EXPECT_EQ(body.primitives[0].indices.size(), 36u);
    EXPECT_EQ(m->triangleCount(), 12 * 10);  // ten boxes
    // The livery is a decoded 16x16 texture; the glass is see-through and glossy; lamps glow.
    const ModelMaterial& paint = m->materials[size_t(body.primitives[0].material)];
    EXPECT_EQ(paint.name, "Paint");
    ASSERT_GE(paint.image, 0);
    EXPECT_EQ(m->images[size_t(paint.image)].width, 16);
    EXPECT_EQ(m->images[size_t(paint.image)].rgba.size(), 16u * 16u * 4u);
    bool glass = false, glow = false;
    for (auto& mat : m->materials) {
        glass |= mat.name == "Glass" && mat.transparent && mat.roughness < 0.1f;
        glow |= mat.name == "Lamp" && mat.emissive.r > 0.9f;
    }
    EXPECT_TRUE(glass);
    EXPECT_TRUE(glow);
    // Turned into the scene's frame: the door, on glTF's -X (the bus's right), is at +x here;
    // the bus is 10 m long along z and stands on y = 0.
    const auto& door = m->nodes[size_t(m->findNode("DoorFront"))].local;
    EXPECT_NEAR(door[12], 1.28f, 1e-5);
    EXPECT_NEAR(m->boundsMin.y, 0.0f, 1e-4);
    EXPECT_NEAR(m->boundsMax.z - m->boundsMin.z, 10.0f, 0.1f);
}

struct BadFile {
    const char* file;
    const char* problem;  // in the error
};

class RenderModelBad : public ::testing::TestWithParam<BadFile> {};

TEST_P(RenderModelBad, IsAnErrorNotACrash) {
    std::string error;
    auto m = loadModelFile(kContent / "models" / GetParam().file, error);
    EXPECT_FALSE(m);
    EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, RenderModelBad,
                         ::testing::Values(BadFile{"absent.glb", "not found"},
                                           BadFile{"broken_cut.glb", "not a readable glTF binary"},
                                           BadFile{"broken_junk.glb",
                                                   "not a readable glTF binary"}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

struct World {
    Engine e{EngineOptions{kContent}};
    Renderer& add(SceneObject& o, const std::string& model, const std::string& node = "") {
        auto& r = o.add<Renderer>();
        r.model = model;
        r.node = node;
        r.awake();
        return r;
    }
};

TEST(RenderModel, AMissingOrBrokenModelLogsOnceAndDrawsThePlaceholder) {
    for (const char* name : {"absent", "broken_cut", "broken_junk", "../models/testbus"}) {
        World w;
        LogCapture log;
        auto& a = w.e.createObject("A");
        auto& b = w.e.createObject("B");
        Renderer& ra = w.add(a, name);
        Renderer& rb = w.add(b, name);
        ASSERT_TRUE(ra.modelData());
        EXPECT_TRUE(ra.modelData()->placeholder) << name;
        EXPECT_EQ(ra.modelData(), rb.modelData());  // read once, shared
        EXPECT_GT(ra.modelData()->triangleCount(), 0);
        EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
        EXPECT_TRUE(log.contains(std::string("model models/") + name + ".glb: ")) << log.dump();
        EXPECT_TRUE(log.contains("drawing a placeholder")) << log.dump();
        w.e.frame();  // and the game goes on
    }
}

TEST(RenderModel, NodesFollowNamedObjectsBelowTheRenderer) {
    World w;
    auto& bus = w.e.createObject("Bus");
    auto& door = bus.addChild("DoorFront");
    auto& deep = bus.addChild("Parts").addChild("WheelFL");
    bus.addChild("NotANode");
    Renderer& r = w.add(bus, "testbus");
    r.onEnable();  // binds (the engine calls it when a scene goes live)
    const Model* m = r.modelData();
    ASSERT_TRUE(m && !m->placeholder);
    EXPECT_EQ(r.nodeObject(m->findNode("DoorFront")), &door);
    EXPECT_EQ(r.nodeObject(m->findNode("WheelFL")), &deep);
    EXPECT_EQ(r.nodeObject(m->findNode("WheelFR")), nullptr);
    EXPECT_EQ(r.rootNode(), -1);
    w.e.destroy(door);
    w.e.flush();
    EXPECT_EQ(r.nodeObject(m->findNode("DoorFront")), nullptr);  // a gone object frees its node

    auto& tree = w.e.createObject("Tree");
    LogCapture log;
    EXPECT_EQ(w.add(tree, "testkit", "Tree").rootNode(),
              w.add(tree, "testkit").modelData()->findNode("Tree"));
    EXPECT_EQ(w.add(tree, "testkit", "Palm").rootNode(), -2);
    EXPECT_TRUE(log.contains("model 'testkit' has no node 'Palm'")) << log.dump();
}

TEST(RenderModel, RenderListsFollowEnablingHidingAndDestroying) {
    World w;
    auto& a = w.e.createObject("A");
    auto& b = w.e.createObject("B");
    auto& ra = a.add<Renderer>();
    b.add<Renderer>();
    auto& cam = b.add<Camera>();
    b.add<Light>();
    auto& world = RenderWorld::of(w.e);
    EXPECT_EQ(world.renderers().size(), 2u);
    EXPECT_EQ(world.lights().size(), 1u);
    EXPECT_EQ(Camera::active(w.e), &cam);
    b.setActive(false);
    EXPECT_EQ(world.renderers().size(), 1u);
    EXPECT_EQ(world.renderers()[0], &ra);
    EXPECT_TRUE(world.lights().empty());
    EXPECT_EQ(Camera::active(w.e), nullptr);
    b.setActive(true);
    ra.setEnabled(false);
    EXPECT_EQ(world.renderers().size(), 1u);
    ra.setEnabled(true);
    EXPECT_EQ(world.renderers().size(), 2u);
    w.e.destroy(a);
    EXPECT_EQ(world.renderers().size(), 1u);
    w.e.flush();
    EXPECT_EQ(world.renderers().size(), 1u);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// Every model the game ships reads back with its nodes and its kit's atlas.
TEST(RenderModel, EveryShippedModelLoadsWithItsTextures) {
    const std::filesystem::path dir =
        std::filesystem::path(WF_TEST_DIR) / ".." / "content" / "models";
    int seen = 0, textured = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".glb") continue;
        ++seen;
        std::string error;
        auto m = loadModelFile(entry.path(), error);
        ASSERT_TRUE(m) << entry.path() << ": " << error;
        EXPECT_GT(m->triangleCount(), 0) << entry.path();
        bool anyTexture = false;
        for (const auto& mat : m->materials) anyTexture |= mat.image >= 0;
        textured += anyTexture ? 1 : 0;
    }
    EXPECT_GT(seen, 0);
    EXPECT_EQ(textured, seen) << "models whose atlas did not load";
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// A night building's lit windows: the facade material's emissive map rides in the atlas's
// alpha (panes lit, walls dark), which the building's other materials, all opaque and dark,
// share; the day building's atlas stays opaque, and the emissive map is not kept as a texture
// of its own.
TEST(RenderModel, AnEmissiveMapGlowsThroughItsMaterialsTextureAlpha) {
    const std::filesystem::path dir =
        std::filesystem::path(WF_TEST_DIR) / ".." / "content" / "models";
    std::string error;
    auto night = loadModelFile(dir / "office_tower_night.glb", error);
    ASSERT_TRUE(night) << error;
    const ModelMaterial *lit = nullptr, *plain = nullptr;
    for (const auto& mat : night->materials) {
        if (mat.name.rfind("FacadeLit_", 0) == 0) lit = &mat;
        if (mat.name == "Matte") plain = &mat;
    }
    ASSERT_TRUE(lit && plain);
    ASSERT_GE(lit->image, 0);
    EXPECT_EQ(lit->image, plain->image) << "one atlas, changed in place";
    EXPECT_GT(lit->emissive.r, 0.5f);
    auto alphaShares = [&](const Model& m, int image) {
        const ModelImage& img = m.images[size_t(image)];
        long lit = 0, dark = 0, all = 0;
        for (size_t i = 3; i < img.rgba.size(); i += 4, ++all) {
            lit += img.rgba[i] > 200;
            dark += img.rgba[i] == 0;
        }
        return std::pair{double(lit) / double(all), double(dark) / double(all)};
    };
    auto [litShare, darkShare] = alphaShares(*night, lit->image);
    EXPECT_GT(litShare, 0.005) << "lit panes";
    EXPECT_GT(darkShare, 0.5) << "walls and the rest of the atlas do not glow";
    int kept = 0;
    for (const auto& img : night->images) kept += img.rgba.empty() ? 0 : 1;
    EXPECT_EQ(kept, 1) << "the atlas; the emissive map is folded into it";

    auto day = loadModelFile(dir / "office_tower.glb", error);
    ASSERT_TRUE(day) << error;
    for (const auto& mat : day->materials)
        EXPECT_TRUE(mat.image < 0 || alphaShares(*day, mat.image).first == 1.0) << mat.name;
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// The emissive map goes into a copy of the colour image when a glass draws the same image (its
// alpha is its see-through), and into a white image when there is no colour image; the glass
// keeps the image as it was.
TEST(RenderModel, AnEmissiveMapSharedWithAGlassGetsItsOwnCopy) {
    std::string error;
    auto m = loadModelFile(kContent / "models" / "glowkit.glb", error);
    ASSERT_TRUE(m) << error;
    auto material = [&](const char* name) -> const ModelMaterial& {
        for (const auto& mat : m->materials)
            if (mat.name == name) return mat;
        ADD_FAILURE() << "no material " << name;
        return m->materials.front();
    };
    const ModelMaterial &lit = material("Lit"), &glass = material("Glass"),
                        &bare = material("Bare");
    ASSERT_GE(lit.image, 0);
    ASSERT_GE(glass.image, 0);
    ASSERT_GE(bare.image, 0);
    EXPECT_NE(lit.image, glass.image);
    EXPECT_TRUE(glass.transparent);
    auto pixel = [&](int image, int x, int y) {
        const ModelImage& img = m->images[size_t(image)];
        return &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    };
    // Lit corner: alpha is the mask's brightest channel; elsewhere 0. The colour is kept.
    EXPECT_EQ(pixel(lit.image, 0, 0)[3], 200);
    EXPECT_EQ(pixel(lit.image, 3, 3)[3], 0);
    EXPECT_EQ(pixel(lit.image, 3, 0)[0], pixel(glass.image, 3, 0)[0]);
    // The glass's own image is untouched: opaque texels.
    EXPECT_EQ(pixel(glass.image, 0, 0)[3], 255);
    EXPECT_EQ(pixel(glass.image, 3, 3)[3], 255);
    // No colour image: white, glowing where the mask does.
    EXPECT_EQ(pixel(bare.image, 1, 1)[0], 255);
    EXPECT_EQ(pixel(bare.image, 1, 1)[3], 200);
    EXPECT_EQ(pixel(bare.image, 2, 2)[3], 0);
    int kept = 0;
    for (const auto& img : m->images) kept += img.rgba.empty() ? 0 : 1;
    EXPECT_EQ(kept, 3) << "the colour image, its lit copy and the white one; not the mask";
}

}  // namespace
}  // namespace wf
