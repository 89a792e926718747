// Renderer: says what an object looks like in the 3D world: a low-poly shape in one colour, or a
// glTF model from content/models/, sized by `size` and then by the object's world transform.
//
// Models and their named nodes (for whoever builds models and scenes):
// - `model: "bus_city"` draws content/models/bus_city.glb, every node of its default scene, at
//   this object (the model's origin at the object's position; `size` scales it, 1 = as modelled).
//   A model faces the object's forward (+z) when it was built facing glTF's +Z, +Y up, metres.
// - A node follows an object of the same name below this one (the first found, depth first):
//   the node is drawn at its own rest pose, then moved by that object's local position, rotation
//   and scale, so an object at rest leaves the node where the modeller put it, a rotation turns
//   the node about its own origin (put a door's origin on its hinge, a wheel's on its axle), and
//   hiding the object hides the node and everything below it (lamps on and off). Animator clips
//   and scripts move and switch these objects as they would any other. Objects are bound when
//   the renderer is enabled.
// - `node: "DoorFront"` draws only that node (and the nodes below it), with the node's origin at
//   this object: one model file can hold a whole kit of props (node per prop) or a part a scene
//   object must carry on its own.
// - `tint` colours the materials whose names begin with "Paint", so one model gives many liveries.
// - A missing or unreadable model logs one error line naming the file and the problem and draws
//   a magenta checked placeholder; a `node` the model lacks logs one warning and draws nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/render/light.h"

namespace wf {

enum class ShapeKind { Box, Cylinder, Sphere, Capsule, Plane };
struct Model;
class RenderWorld;

class Renderer : public Component {
  public:
    static constexpr const char* kTypeName = "Renderer";

    std::string shape = "box";  // box | cylinder | sphere | capsule | plane
    Color color{0.8f, 0.8f, 0.8f, 1};
    Vec3 size{1, 1, 1};  // metres before the object's scale; a plane uses x and z
    Vec3 offset;         // centre relative to the object, in its local frame
    // Material slots; a shape draws with slot 0's look, and with `color` while it has none.
    Table<Material> materials;
    std::string model;        // content name of a .glb under models/; empty: the shape
    std::string node;         // only this node of the model; empty: all of it
    Color tint{1, 1, 1, 1};   // multiplies the model's materials named "Paint..."
    bool castShadows = true;  // false: nothing of it goes into the sun's shadow map
    // A shape drawn in its own colour whatever the light, as a map's icons and markers must be
    // to read the same by night as by day. Models light their own glow by their materials.
    bool unlit = false;
    // A shape only cameras looking straight down into a panel (the minimap) draw: the street's
    // views and mirrors never show it, and it throws no shadow. For the map's icons, which float
    // high above the street and showed in the sky ahead.
    bool mapOnly = false;
    static void describe(Describe<Renderer>& d) {
        d.field("shape", &Renderer::shape).field("color", &Renderer::color);
        d.field("size", &Renderer::size).field("offset", &Renderer::offset);
        d.field("materials", &Renderer::materials);
        d.field("model", &Renderer::model)
            .field("node", &Renderer::node)
            .field("tint", &Renderer::tint)
            .field("castShadows", &Renderer::castShadows)
            .field("unlit", &Renderer::unlit)
            .field("mapOnly", &Renderer::mapOnly);
    }

    // The colour the shape is drawn in this frame (a destroyed material reads as none).
    Color drawColor() const {
        const Material* m = materials.tryGet(0);
        return m ? m->color : color;
    }
    float drawGloss() const {
        const Material* m = materials.tryGet(0);
        return m ? m->gloss : 0;
    }

    // The shape to draw; an unknown name draws a box, after one warning line at awake.
    ShapeKind kind() const {
        ShapeKind k = ShapeKind::Box;
        parseShape(shape, k);
        return k;
    }
    static bool parseShape(const std::string& name, ShapeKind& out);

    // The model drawn (null for a shape), read at awake; the placeholder when it cannot be read.
    const Model* modelData() const { return model_.get(); }
    // The node `node` names (-1: the whole model; -2: the model lacks it, nothing is drawn).
    int rootNode() const { return rootNode_; }
    // The object that node `index` of the model follows, or null (rest pose).
    SceneObject* nodeObject(int index) const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class RenderWorld;
    void bindNodes();
    std::shared_ptr<const Model> model_;
    int rootNode_ = -1;
    std::vector<std::weak_ptr<SceneObject>> bound_;  // by node index
    int listSlot_ = -1;                              // in RenderWorld::renderers()
};

}  // namespace wf
