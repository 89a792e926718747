// MaterialChanger: dresses its object in snow: every material slot of its renderer becomes
// `snowMat`; a model renderer's paint (its materials named "Paint...") takes the snow's colour.
// Nothing takes the snow off again.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/render/renderer.h"

namespace wf {

class MaterialChanger : public Behaviour {
  public:
    static constexpr const char* kTypeName = "MaterialChanger";

    Ref<Material> snowMat;
    Table<Material> originalMaterials;  // the renderer's slots as found at start
    Ref<Renderer> meshRenderer;         // the object's renderer, found at start

    void ChangeToSnowMaterial();

    void start() override;

    static void describe(Describe<MaterialChanger>& d) {
        d.field("snowMat", &MaterialChanger::snowMat);
        d.field("originalMaterials", &MaterialChanger::originalMaterials);
        d.field("meshRenderer", &MaterialChanger::meshRenderer);
        d.handler("ChangeToSnowMaterial", &MaterialChanger::ChangeToSnowMaterial);
    }

  private:
    void takeOriginals();
    bool taken_ = false;
};

}  // namespace wf
