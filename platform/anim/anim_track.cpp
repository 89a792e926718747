// AnimTrack: sampling keyframes and applying them to an object.
#include "platform/anim/anim_track.h"

#include <algorithm>

namespace wf {

// Reads keyframes from one flat float array, where the property name decides how many floats make
// up a key, and turns a time into a value that can be set on an object. Sampling and setting are
// separate steps, so a caller can keep a sample and set it again. Keys are expected in rising time
// order, as the search stops at the first later one.
void AnimTrack::describe(Describe<AnimTrack>& d) {
    d.field("clip", &AnimTrack::clip)
        .field("target", &AnimTrack::target)
        .field("property", &AnimTrack::property)
        .field("keys", &AnimTrack::keys);
}

AnimTrack::Property AnimTrack::kind() const {
    if (property == "position") return Property::Position;
    if (property == "rotation") return Property::Rotation;
    if (property == "scale") return Property::Scale;
    if (property == "active") return Property::Active;
    return Property::Unknown;
}

float AnimTrack::length() const {
    int s = stride();
    int n = int(keys.size()) / s;
    // Two position keys fill 8 floats, so n is 2 and keys[4] is the last time. Leftover floats
    // that do not fill a key are ignored.
    return n > 0 ? keys[size_t((n - 1) * s)] : 0;
}

AnimTrack::Sample AnimTrack::sample(float t) const {
    Sample out;
    Property k = kind();
    int s = k == Property::Active ? 2 : 4;
    int n = int(keys.size()) / s;
    if (n == 0 || k == Property::Unknown) return out;
    out.kind = k;
    auto key = [&](int i) { return &keys[size_t(i * s)]; };
    // hi ends as the first key later than t, so a key takes effect exactly at its own time.
    int hi = 0;
    while (hi < n && key(hi)[0] <= t) ++hi;
    if (k == Property::Active) {
        out.value.x = key(std::max(0, hi - 1))[1];
        return out;
    }
    Vec3& value = out.value;
    if (hi == 0 || hi == n) {
        const float* v = key(hi == 0 ? 0 : n - 1);
        value = {v[1], v[2], v[3]};
    } else {
        const float* a = key(hi - 1);
        const float* b = key(hi);
        float span = b[0] - a[0];
        // Between keys at times 1 and 3, t = 2.5 gives u = 0.75.
        float u = span > 0 ? (t - a[0]) / span : 1;
        value = {a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u, a[3] + (b[3] - a[3]) * u};
    }
    // The angles were blended as plain numbers, so going from 350 to 10 degrees passes through 180
    // and does not take the short way round.
    if (k == Property::Rotation) out.rotation = Quat::euler(value).normalized();
    return out;
}

void AnimTrack::put(SceneObject& obj, const Sample& s) {
    switch (s.kind) {
        case Property::Active:
            obj.setActive(s.value.x >= 0.5f);
            break;
        case Property::Position:
            obj.setLocalPosition(s.value);
            break;
        case Property::Rotation:
            obj.setLocalRotationNormalized(s.rotation);
            break;
        case Property::Scale:
            obj.setLocalScale(s.value);
            break;
        case Property::Unknown:
            break;
    }
}

}  // namespace wf
