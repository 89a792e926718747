// Light and Material: what lights the world and what a shape's surface looks like.
//
// A directional Light shines along its object's forward axis while the object is shown; hiding
// the object puts it out. The frontend lights the world with sceneLighting(): the strongest
// light gives the direction, every shown light adds its colour, and a light's ambientShare of
// that colour lights every face alike (a lightning flash brightens the whole scene, not only
// the faces that look at it).
//
// A point or spot Light is a lamp (a headlight, a street lamp, a lit shop window): the forward
// shader adds the nearest few to the sun and the sky, fading to nothing at `range`; a spot
// shines along the object's forward (+z) in a cone of `spotAngle` degrees. Lamps are lit only
// while the scene is dark (RenderSettings::dark()), so daytime frames pay nothing for them.
// Scene files name the kind with "lightType", since "type" names the component there.
#pragma once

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
    static void describe(Describe<Light>& d) {
        d.field("type", &Light::type)
            .field("lightType", &Light::type)
            .field("color", &Light::color);
        d.field("intensity", &Light::intensity).range(0, 1e3);
        d.field("ambientShare", &Light::ambientShare).range(0, 1);
        d.field("range", &Light::range).range(0, 1e5);
        d.field("spotAngle", &Light::spotAngle).above(0, 180);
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
