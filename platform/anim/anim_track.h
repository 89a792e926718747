// AnimTrack: one animated property of one clip, as keyframes; read by the Animator beside it.
//
// An Animator gathers the AnimTracks on its own object; the tracks of one clip name form that
// clip. target is a path below the Animator's object ("" for the object itself, "Door/Left").
// property is "position", "rotation" (Euler degrees) or "scale" with keys t, x, y, z, ...
// (local space, linear between keys), or "active" with keys t, v, ... (shown while v >= 0.5, held
// until the next key). Before the first key a track holds the first value, after the last the
// last one.
#pragma once

#include <string>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/object.h"

namespace wf {

class AnimTrack : public Component {
  public:
    static constexpr const char* kTypeName = "AnimTrack";

    std::string clip;
    std::string target;
    std::string property = "position";
    std::vector<float> keys;

    static void describe(Describe<AnimTrack>& d);

    enum class Property { Position, Rotation, Scale, Active, Unknown };
    Property kind() const;
    int stride() const { return kind() == Property::Active ? 2 : 4; }
    float length() const;  // time of the last key
    // The value at time t, and setting it on an object: apply(obj, t) is put(obj, sample(t)).
    struct Sample {
        Property kind = Property::Unknown;  // Unknown: nothing to set
        Vec3 value;                         // position, scale or Euler degrees; x for "active"
        Quat rotation;                      // Quat::euler(value).normalized(), for "rotation"
    };
    Sample sample(float t) const;
    static void put(SceneObject& obj, const Sample& s);
    void apply(SceneObject& obj, float t) const { put(obj, sample(t)); }
};

}  // namespace wf
