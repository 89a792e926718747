// MeshRenderer: what the renderer draws for an object: a simple shape in a flat colour, sized by
// the object's transform (a unit shape scaled by the object's world scale).
#pragma once

#include <string>

#include "platform/core/describe.h"
#include "platform/core/object.h"

namespace wf {

class MeshRenderer : public Component {
public:
    static constexpr const char* kTypeName = "MeshRenderer";
    std::string shape = "box";  // box | cylinder | sphere | capsule | plane
    Color color{0.8f, 0.8f, 0.8f, 1};
    bool castShadows = true;
    static void describe(Describe<MeshRenderer>& d) {
        d.field("shape", &MeshRenderer::shape).field("color", &MeshRenderer::color);
        d.field("castShadows", &MeshRenderer::castShadows);
    }
};

}  // namespace wf
