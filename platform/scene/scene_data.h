// SceneData: a scene file parsed and validated, not yet made into objects. Plain data, so a
// background load can build it on another thread.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/describe.h"

namespace wf {

// A scene file problem: the file, the JSON pointer into it and the reason; for a file brought in
// by an include, which file included it and where.
class SceneError : public std::runtime_error {
  public:
    SceneError(std::string file, std::string pointer, std::string reason,
               std::string includedFrom = {});
    const std::string& file() const { return file_; }
    // "scenes/GamePlay.json at /objects/2/include", "" for the top file.
    const std::string& includedFrom() const { return includedFrom_; }
    const std::string& pointer() const { return pointer_; }  // "" for malformed JSON
    const std::string& reason() const { return reason_; }

  private:
    std::string file_, pointer_, reason_, includedFrom_;
};

struct SceneData {
    struct Field {
        const FieldDesc* desc = nullptr;
        FieldValue value;       // scalars and lists
        std::vector<int> refs;  // reference fields: node indexes, -1 for null
    };
    struct Comp {
        const ComponentType* type = nullptr;
        bool enabled = true;
        std::vector<Field> fields;
    };
    struct Node {
        std::string name;
        std::string tag = "Untagged";
        bool active = true;
        bool keepAlive = false;
        Vec3 position;
        Vec3 rotation;  // euler degrees
        Vec3 scale{1, 1, 1};
        int parent = -1;
        std::vector<int> children;
        std::vector<Comp> components;
    };

    std::string name;
    std::filesystem::path file;
    std::vector<Node> nodes;  // pre-order
    std::vector<int> roots;
};

// Makes objects from SceneData a few nodes at a time, so a background load spreads the work over
// frames. The objects stay dormant (no engine, no awake) until Engine::adopt.
class SceneBuilder {
  public:
    explicit SceneBuilder(std::shared_ptr<const SceneData> data);
    // Does up to `budget` units of work (one node or one node's fields); true when finished.
    bool step(int budget);
    float progress() const;  // 0..1
    bool done() const;
    std::vector<std::shared_ptr<SceneObject>> takeRoots();

  private:
    std::shared_ptr<const SceneData> data_;
    std::vector<std::shared_ptr<SceneObject>> objects_;  // by node index
    size_t created_ = 0;                                 // nodes made
    size_t wired_ = 0;                                   // nodes whose fields are set
};

}  // namespace wf
