// Renderer: says what an object looks like in the 3D world: a low-poly shape in one colour,
// sized by `size` and then by the object's world transform.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/render/light.h"

namespace wf {

enum class ShapeKind { Box, Cylinder, Sphere, Capsule, Plane };

class Renderer : public Component {
public:
    static constexpr const char* kTypeName = "Renderer";

    std::string shape = "box";       // box | cylinder | sphere | capsule | plane
    Color color{0.8f, 0.8f, 0.8f, 1};
    Vec3 size{1, 1, 1};              // metres before the object's scale; a plane uses x and z
    Vec3 offset;                     // centre relative to the object, in its local frame
    // Material slots; a shape draws with slot 0's look, and with `color` while it has none.
    Table<Material> materials;
    static void describe(Describe<Renderer>& d) {
        d.field("shape", &Renderer::shape).field("color", &Renderer::color);
        d.field("size", &Renderer::size).field("offset", &Renderer::offset);
        d.field("materials", &Renderer::materials);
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

    void awake() override;
};

}  // namespace wf
