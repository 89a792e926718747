// The speed needles: the speedometer reaches full scale at a third of maxSpeed, the engine-speed
// needle at maxSpeed (it follows the speed, at a third of the speedometer's rate).
#include "game/cockpit/needle_controller.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

void NeedleController::describe(Describe<NeedleController>& d) {
    d.field("rpmNeedle", &NeedleController::rpmNeedle);
    d.field("raceNeedle", &NeedleController::raceNeedle);
    d.field("busRigidbody", &NeedleController::busRigidbody);
    d.field("rpmStartRotation", &NeedleController::rpmStartRotation);
    d.field("rpmEndRotation", &NeedleController::rpmEndRotation);
    d.field("raceStartRotation", &NeedleController::raceStartRotation);
    d.field("raceEndRotation", &NeedleController::raceEndRotation);
    // Both scales divide: zero or less would turn the needles by nonsense.
    d.field("maxSpeed", &NeedleController::maxSpeed).above(0, 1e6);
    d.field("maxRPM", &NeedleController::maxRPM).above(0, 1e6);
}

void NeedleController::UpdateNeedleRotation(SceneObject* needle, Vec3 start, Vec3 end, float fill) {
    if (!needle) return;
    fill = std::clamp(fill, 0.0f, 1.0f);
    needle->setLocalRotation(
        Quat::euler({start.x + (end.x - start.x) * fill, start.y + (end.y - start.y) * fill,
                     start.z + (end.z - start.z) * fill}));
}

Rigidbody* NeedleController::body() {
    if (busRigidbody) return busRigidbody.get();
    Vehicle* v = Vehicle::active(engine());
    return v ? v->object().get<Rigidbody>() : nullptr;
}

void NeedleController::update() {
    Rigidbody* rb = body();
    float s = rb ? rb->velocity().length() : 0.0f;
    UpdateNeedleRotation(raceNeedle.get(), raceStartRotation, raceEndRotation,
                         std::clamp(s / maxSpeed * 3, 0.0f, 1.0f));
    UpdateNeedleRotation(rpmNeedle.get(), rpmStartRotation, rpmEndRotation,
                         std::clamp(CalculateRPM(s) / maxRPM, 0.0f, 1.0f));
}

}  // namespace wf
