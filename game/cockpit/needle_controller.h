// NeedleController: the speedometer and engine-speed needles, turned from the bus's speed every
// frame between a start and an end rotation.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"
#include "platform/physics/rigidbody.h"

namespace wf {

class NeedleController : public Behaviour {
  public:
    static constexpr const char* kTypeName = "NeedleController";

    Ref<SceneObject> rpmNeedle;   // engine speed
    Ref<SceneObject> raceNeedle;  // speedometer
    // The bus's body; when the scene sets none, the body of the vehicle being driven.
    Ref<Rigidbody> busRigidbody;
    // Euler angles in degrees, interpolated as plain numbers (a y above 360 is part of a sweep).
    Vec3 rpmStartRotation{-40.738f, 221.027f, -26.538f};
    Vec3 rpmEndRotation{38.14f, 407.248f, 30.493f};
    Vec3 raceStartRotation{-29.83f, 240.025f, -36.8f};
    Vec3 raceEndRotation{41.113f, 396.213f, 22.781f};
    float maxSpeed = 100;  // physics units per second
    float maxRPM = 7000;

    static void describe(Describe<NeedleController>& d);

    // Sets the needle's local rotation to start + (end - start) x fill, fill clamped to 0..1.
    // A missing needle is skipped.
    static void UpdateNeedleRotation(SceneObject* needle, Vec3 startRotation, Vec3 endRotation,
                                     float fillAmount);
    float CalculateRPM(float speed) const { return maxRPM / maxSpeed * speed; }

    void update() override;

  private:
    Rigidbody* body();
};

}  // namespace wf
