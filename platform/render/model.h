// Model: a glTF 2.0 binary model (.glb) read into plain arrays: indexed meshes, materials with
// their decoded textures, and the named node tree. No GL here; the frontend uploads it once.
// Coordinates are turned into the scene's left-handed frame (x flipped), so a model built the
// glTF way, +Y up and its front towards +Z, stands upright and faces the scene's forward (+z),
// with its right side at +x. Metres.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace wf {

struct ModelVertex {
    float pos[3];
    float normal[3];
    float uv[2];
};

struct ModelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top-down, 4 bytes a pixel
};

struct ModelMaterial {
    std::string name;
    Color baseColor{1, 1, 1, 1};  // alpha below 1 (or blend mode) reads as glass
    int image = -1;               // into Model::images; multiplies baseColor
    float metallic = 0;
    float roughness = 1;  // low = glossy (paint, glass, chrome)
    // Lamps, lit windows: glow without light. An opaque material's emissive map multiplies it
    // by the map's brightest channel, carried in its colour image's alpha (that image is then
    // the material's own copy); a glass's emissive map is ignored.
    Color emissive{0, 0, 0, 1};
    bool transparent = false;
};

struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    int material = -1;                   // -1: plain white
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    int mesh = -1;
    // Rest pose relative to the parent node, column-major 4x4.
    std::array<float, 16> local{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct Model {
    std::string name;              // content name, "bus_city"
    std::string file;              // where it came from, for log lines
    bool placeholder = false;      // drawn instead of a model that could not be read
    std::vector<ModelNode> nodes;  // parents before children
    std::vector<int> roots;        // nodes of the default scene
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    Vec3 boundsMin, boundsMax;  // rest pose, model space

    int findNode(const std::string& nodeName) const;  // -1 when absent
    int triangleCount() const;
};

// Reads a .glb file. Null with `error` set ("not found", "not a glTF binary: ...", "mesh 2:
// accessor 7 is out of range") when it cannot be used; never throws on bad bytes.
std::shared_ptr<Model> loadModelFile(const std::filesystem::path& file, std::string& error);

// What a model that cannot be read is drawn as: a 2 m box in magenta and black checks, glowing
// so it is seen at night too. Nodes asked for by name are absent from it.
std::shared_ptr<Model> placeholderModel(const std::string& name);

}  // namespace wf
