// The one-way needle sweep, a physics step at a time.
#include "game/cockpit/needle_rotation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"

namespace wf {

// Sweeps a needle about z at a fixed rate, then leaves it alone. start puts the needle at
// initialRotation, and each fixedUpdate moves currentRotation a step closer to finalRotation and
// hands it to turnTo. start has to run first, because it overwrites currentRotation.
void NeedleRotation::describe(Describe<NeedleRotation>& d) {
    d.field("initialRotation", &NeedleRotation::initialRotation);
    d.field("finalRotation", &NeedleRotation::finalRotation);
    d.field("rotationSpeed", &NeedleRotation::rotationSpeed).range(0, 1e5);
    d.field("currentRotation", &NeedleRotation::currentRotation);
}

void NeedleRotation::start() {
    rb.reset(object().get<Rigidbody>());
    object().setRotation(Quat::euler({0, 0, initialRotation}));
    currentRotation = initialRotation;
}

void NeedleRotation::turnTo(float degrees) {
    Quat q = Quat::euler({0, 0, degrees});
    if (rb)
        rb->moveRotation(q);
    else
        object().setRotation(q);
}

void NeedleRotation::fixedUpdate() {
    float gap = finalRotation - currentRotation;
    if (std::fabs(gap) <= 0.01f) return;
    float step = rotationSpeed * float(engine().clock().fixedStep());
    // At 10 degrees per second and a 0.02 s step the limit is 0.2; a gap of 0.05 is taken whole,
    // so the needle does not overshoot. std::clamp needs a step of zero or more.
    currentRotation += std::clamp(gap, -step, step);
    turnTo(currentRotation);
}

}  // namespace wf
