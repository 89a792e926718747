// LockRotation: keeps its object's world rotation as it was when the object was created, so a
// turning parent does not turn it.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class LockRotation : public Behaviour {
  public:
    static constexpr const char* kTypeName = "LockRotation";

    Quat rotation;  // the world rotation kept, taken at creation

    void awake() override;
    void lateUpdate() override;

    static void describe(Describe<LockRotation>&) {}
};

}  // namespace wf
