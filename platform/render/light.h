// Light and Material: what lights the world and what a shape's surface looks like.
//
// A directional Light shines along its object's forward axis while the object is shown; hiding
// the object puts it out. The frontend lights the world with sceneLighting(): the strongest
// light gives the direction, every shown light adds its colour, and a light's ambientShare of
// that colour lights every face alike (a lightning flash brightens the whole scene, not only
// the faces that look at it).
//
// A point or spot Light is a lamp (a headlight, a street lamp, a lit shop window): it throws a
// pool of light on the ground `height` metres below it, fading to nothing at `range`; a spot
// shines along the object's forward (+z) in a cone of `spotAngle` degrees. The frontend paints
// every pool around the eye into one small map of the ground and each lit pixel reads it once,
// so a street of lamps costs a pixel no more than one lamp. Lamps are lit only while the scene
// is dark (RenderSettings::dark()), so daytime frames pay nothing for them.
// Scene files name the kind with "lightType", since "type" names the component there.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace wf {

class Light : public Component {
  public:
    static constexpr const char* kTypeName = "Light";
    std::string type = "directional";  // directional | point | spot
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    float ambientShare = 0;  // 0..1 of the light that reaches every face
    float range = 12;        // point and spot: metres
    float spotAngle = 70;    // spot: degrees, the whole cone
    float height = 0;        // point and spot: metres above the ground they light; 0: the
                             // ground is the world's level y = 0
    static void describe(Describe<Light>& d) {
        d.field("type", &Light::type)
            .field("lightType", &Light::type)
            .field("color", &Light::color);
        d.field("intensity", &Light::intensity).range(0, 1e3);
        d.field("ambientShare", &Light::ambientShare).range(0, 1);
        d.field("range", &Light::range).range(0, 1e5);
        d.field("spotAngle", &Light::spotAngle).above(0, 180);
        d.field("height", &Light::height).range(0, 1e3);
    }
    bool lamp() const { return type == "point" || type == "spot"; }
    bool spot() const { return type == "spot"; }
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    bool counted_ = false;
};

struct SceneLighting {
    bool anyLight = false;                 // the scene has directional Lights at all (shown or not)
    Vec3 direction{-0.35f, -1.0f, 0.45f};  // where the key light shines to (unit)
    Color sun{0, 0, 0, 1};                 // added up over the shown lights
    Color ambientAdd{0, 0, 0, 1};          // the lights' share that reaches every face
};

// The directional lights as they shine this frame. A scene with no directional Light at all
// gets the old fixed sun, so simple scenes and test fixtures keep their look.
SceneLighting sceneLighting(const Engine& e);

// A lamp's pool of light on the ground, as the frontend's lamp map paints it.
struct LampPool {
    Vec3 position;  // the lamp, in the world
    float range = 0;
    Color color{0, 0, 0, 1};  // rgb x intensity x `weight`
    Vec3 axis{0, 0, 1};       // spot: where it shines
    float cosHalf = -2;       // spot: cosine of half the cone; -2 for a point light
    float ground = 0;         // the world height of the ground it lights
    float reach = 0;          // metres across the ground from under the lamp to the pool's rim
    float weight = 1;         // 1, fading to 0 as the pool nears the edge of the lit square
};

// The shown lamps whose pools fall in the square of ground centred on (centreX, centreZ) with
// `half` metres from its middle to each edge, pools that come within `margin` metres of an
// edge fading out over `fade` metres (they vanish before the square clips them, and come back
// gently as the square moves). Lamps too high above their ground to reach it, or out, light
// nothing and are left out.
std::vector<LampPool> lampPools(const Engine& e, float centreX, float centreZ, float half,
                                float margin, float fade);

// A surface look that renderers share by reference: the scene swaps looks (dry road, snow) by
// pointing a renderer's material slots at another Material.
class Material : public Component {
  public:
    static constexpr const char* kTypeName = "Material";
    Color color{0.8f, 0.8f, 0.8f, 1};
    float gloss = 0;  // 0 matt .. 1 wet; the renderer brightens faces towards the light
    static void describe(Describe<Material>& d) {
        d.field("color", &Material::color).field("gloss", &Material::gloss);
    }
};

}  // namespace wf
