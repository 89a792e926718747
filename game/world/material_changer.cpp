// MaterialChanger: the snow look.
#include "game/world/material_changer.h"

namespace wf {

void MaterialChanger::start() {
    takeOriginals();
}

void MaterialChanger::takeOriginals() {
    taken_ = true;
    meshRenderer.reset(object().get<Renderer>());
    originalMaterials.clear();
    if (!meshRenderer) return;
    for (int i = 0; i < meshRenderer->materials.size(); ++i)
        originalMaterials.push_back(meshRenderer->materials.tryGet(i));
}

void MaterialChanger::ChangeToSnowMaterial() {
    // A call that comes before this object's first frame (its level was shown in the same frame
    // as the weather) still finds the slots, rather than dressing the renderer in nothing.
    if (!taken_) takeOriginals();
    Renderer& r = *meshRenderer;
    if (!r.model.empty()) {
        // A model brings its own materials: the snow goes on as the colour of its paint.
        if (const Material* snow = snowMat.get()) r.tint = snow->color;
        return;
    }
    Table<Material> snow;
    for (int i = 0; i < originalMaterials.size(); ++i) snow.push_back(snowMat.get());
    r.materials = snow;
    r.materials.setLabel("Renderer", "materials");
}

}  // namespace wf
