// NeedleRotation: swings one needle once, at a constant speed, from a start angle to an end
// angle about its z axis, then holds it there.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"
#include "platform/physics/rigidbody.h"

namespace wf {

class NeedleRotation : public Behaviour {
  public:
    static constexpr const char* kTypeName = "NeedleRotation";

    float initialRotation = 141.396f;  // degrees about z at start
    float finalRotation = -44.345f;    // where it stops
    float rotationSpeed = 1;           // degrees per second
    // Found on the needle at start. A needle without a body (a dial on the screen) is turned
    // directly instead.
    Ref<Rigidbody> rb;
    float currentRotation = 0;  // the angle reached so far

    static void describe(Describe<NeedleRotation>& d);

    void start() override;
    void fixedUpdate() override;

  private:
    void turnTo(float degrees);
};

}  // namespace wf
