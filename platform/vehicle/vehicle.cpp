// Vehicle over btRaycastVehicle: drive, brake and steer forces, the readouts, flip recovery.
#include "platform/vehicle/vehicle.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace wf {

namespace {

constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

using physics_detail::bt;
using physics_detail::wfv;

// Wheel rays hit solid colliders only: never the bus itself, never a trigger volume.
class WheelRaycaster : public btVehicleRaycaster {
  public:
    WheelRaycaster(PhysicsWorld& world, const btCollisionObject* chassis)
        : world_(world), chassis_(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        physics_detail::RayResult r;
        if (!physics_detail::solidRay(world_, wfv(from), wfv(to), chassis_, r)) return nullptr;
        result.m_hitPointInWorld = bt(r.point);
        result.m_hitNormalInWorld = bt(r.normal);
        result.m_distFraction = r.fraction;
        // The vehicle only tests for non-null and treats every ground as fixed.
        return const_cast<btCollisionObject*>(r.object);
    }

  private:
    PhysicsWorld& world_;
    const btCollisionObject* chassis_;
};

// Per engine: the vehicles in the order they were enabled.
struct VehicleRoster : EngineModule {
    std::vector<Vehicle*> live;
};

}  // namespace

struct Vehicle::Impl : physics_detail::StepListener {
    explicit Impl(Vehicle& v) : self(v) {}

    Vehicle& self;
    PhysicsWorld* world = nullptr;
    Rigidbody* rb = nullptr;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<WheelRaycaster> caster;
    std::unique_ptr<btRaycastVehicle> car;
    btRaycastVehicle::btVehicleTuning tuning;
    float flipTime = 0;
    // Wheels touching the ground after the last step. Read before the wheel models are placed:
    // Bullet clears every contact flag while it works out a wheel's transform.
    int contacts = 0;
    // Where the bus last stood on all four wheels, upright: the safety net sets it back there.
    bool haveSafePose = false;
    Vec3 safePosition;
    float safeYaw = 0;
    float safeTimer = 0;
    Quat leanRest;  // the lean body's own rotation, before any lean
    bool leanRestKnown = false;

    bool ensure() {
        if (!rb) rb = self.object().get<Rigidbody>();
        btRigidBody* body = rb ? physics_detail::bulletBody(*rb) : nullptr;
        if (car && body == chassis) return true;
        drop();
        if (!body) return false;
        chassis = body;
        caster = std::make_unique<WheelRaycaster>(*world, chassis);
        float mass = std::max(rb->mass, 1.0f);
        tuning.m_suspensionStiffness = self.suspensionStiffness;
        tuning.m_suspensionCompression = self.suspensionCompression;
        tuning.m_suspensionDamping = self.suspensionDamping;
        tuning.m_maxSuspensionTravelCm = self.suspensionRest * 100 * 1.5f;
        tuning.m_frictionSlip = self.tyreGrip;
        tuning.m_maxSuspensionForce = mass * 9.81f * 4;  // absolute newtons per wheel
        car = std::make_unique<btRaycastVehicle>(tuning, chassis, caster.get());
        car->setCoordinateSystem(0, 1, 2);
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        const float x = self.halfTrack, y = self.axleHeight;
        const Vec3 mounts[4] = {{-x, y, self.frontAxle},
                                {x, y, self.frontAxle},
                                {-x, y, self.rearAxle},
                                {x, y, self.rearAxle}};
        for (int i = 0; i < 4; ++i) {
            btWheelInfo& w = car->addWheel(bt(mounts[i]), down, axle, self.suspensionRest,
                                           self.wheelRadius, tuning, i < 2);
            w.m_rollInfluence = 0.1f;  // a tall bus would roll over in every corner otherwise
        }
        return true;
    }

    void drop() {
        car.reset();
        caster.reset();
        chassis = nullptr;
        contacts = 0;
    }

    float forwardSpeed() const {  // m/s along the bus's facing
        if (!chassis) return 0;
        btVector3 fwd = chassis->getWorldTransform().getBasis().getColumn(2);
        return float(fwd.dot(chassis->getLinearVelocity()));
    }

    void beforeStep(double dtd) override {
        if (!ensure()) return;
        const float dt = float(dtd);
        const float v = forwardSpeed();

        // Steering: the front wheels turn towards the asked angle at steerSpeed.
        float goal = std::clamp(self.steer_, -1.0f, 1.0f) * self.steerLimit();
        float stepDeg = self.steerSpeed * dt;
        self.steerAngle_ += std::clamp(goal - self.steerAngle_, -stepDeg, stepDeg);
        for (int i = 0; i < 2; ++i) car->setSteeringValue(self.steerAngle_ * kDeg, i);

        // Drive: constant force at low speed, constant power above, cut near the top speed.
        float drive = 0;
        float throttle = std::clamp(self.throttle_, 0.0f, 1.0f);
        float brake = std::clamp(self.brake_, 0.0f, 1.0f);
        if (self.engineOn && throttle > 0 && brake <= 0.01f) {
            bool reverse = self.gear < 0;
            float top = (reverse ? self.reverseTopSpeedKmh : self.topSpeedKmh) / 3.6f;
            float along = reverse ? -v : v;  // speed in the gear's own direction
            float governor = std::clamp((top - along) / (0.05f * top), 0.0f, 1.0f);
            float force =
                std::min(self.maxEngineForce, self.enginePower / std::max(std::abs(v), 1.0f));
            drive = force * throttle * governor * (reverse ? -1.0f : 1.0f);
        }
        for (int i = 0; i < 4; ++i) car->applyEngineForce(i >= 2 ? drive / 2 : 0, i);

        // Brakes: Bullet takes them as the largest impulse per step a wheel may give. Pedal
        // and handbrake together are capped, so no combination stops the bus like a wall.
        // Rolling resistance, air drag and, in gear with the throttle up, the engine's own
        // braking: a coasting bus slows as a real one does.
        const float mass = std::max(rb->mass, 1.0f);
        btVector3 vel = chassis->getLinearVelocity();
        float speed = float(vel.length());
        float resist = 0;
        if (speed > 0.05f) {
            resist = self.rollingResistance * mass * 9.81f * std::min(1.0f, speed) +
                     0.5f * 1.2f * self.dragArea * speed * speed;
            bool inGearDirection = (self.gear < 0) == (v < 0);
            if (self.engineOn && throttle <= 0.01f && inGearDirection && std::abs(v) > 0.5f)
                resist += self.engineBrakeForce;
            chassis->applyCentralForce(-vel / speed * resist);
        }
        // Brakes: Bullet takes them as the largest impulse per step a wheel may give. Pedal
        // and handbrake together, with the losses above, never pass maxBrakeG, so no
        // combination stops the bus like a wall.
        float service = self.maxBrakeForce * brake;
        float hand = self.handbrakeForce * std::clamp(self.handbrake_, 0.0f, 1.0f);
        float cap = std::max(0.0f, self.maxBrakeG * mass * 9.81f - resist);
        float share = service + hand > cap ? cap / (service + hand) : 1.0f;
        float front = service * share / 4 * dt, rear = front + hand * share / 2 * dt;
        for (int i = 0; i < 4; ++i) car->setBrake(i >= 2 ? rear : front, i);
        // Run the wheels before the step rather than as a world action after it: the spring
        // impulses then cancel gravity inside the step, and a bus at rest reads 0 km/h.
        car->updateVehicle(dt);
    }

    void afterStep(double dtd) override {
        if (!car) return;
        const float dt = float(dtd);
        updateRpm(dt);
        contacts = 0;
        for (int i = 0; i < car->getNumWheels(); ++i)
            if (car->getWheelInfo(i).m_raycastInfo.m_isInContact) ++contacts;
        for (int i = 0; i < 4; ++i) {
            SceneObject* w = self.wheels.tryGet(i);
            if (!w) continue;
            car->updateWheelTransform(i, true);
            const btTransform& t = car->getWheelTransformWS(i);
            btQuaternion q = t.getRotation();
            w->setPosition(wfv(t.getOrigin()));
            w->setRotation(Quat{float(q.w()), float(q.x()), float(q.y()), float(q.z())});
        }
        if (self.flipped() && std::abs(forwardSpeed()) < 2) {
            flipTime += dt;
            if (flipTime >= self.flipResetSeconds) self.resetUpright();
        } else {
            flipTime = 0;
        }
        guardFall(dt);
        lean(dt);
    }

    void guardFall(float dt) {
        SceneObject& o = self.object();
        if (o.position().y < self.fallLimitY) {
            if (!haveSafePose) return;  // never stood anywhere: nothing sensible to go back to
            Log::warn(o.path() + " fell out of the world; set back on the road", "vehicle");
            o.setPosition(safePosition + Vec3{0, 0.5f, 0});
            o.setRotation(Quat::euler({0, safeYaw, 0}));
            if (rb) {
                rb->setVelocity({});
                rb->setAngularVelocity({});
            }
            return;
        }
        // Sampled now and then while the bus stands on all its wheels, so a set-back lands a
        // little behind where it left the road rather than at its edge.
        safeTimer += dt;
        if (safeTimer < 0.5f || self.wheelsOnGround() < 4 || self.flipped()) return;
        safeTimer = 0;
        Vec3 f = o.forward();
        haveSafePose = true;
        safePosition = o.position();
        safeYaw = std::atan2(f.x, f.z) / kDeg;
    }

    // The body rolls out of a bend by its sideways acceleration (speed times yaw rate).
    void lean(float dt) {
        SceneObject* body = self.leanBody.get();
        if (!body || !chassis) return;
        if (!leanRestKnown) {
            leanRest = body->localRotation();
            leanRestKnown = true;
        }
        float yawRate = float(chassis->getAngularVelocity().y());
        float sideG = std::clamp(forwardSpeed() * yawRate / 9.81f, -1.0f, 1.0f);
        float goal = sideG * self.leanDegreesPerG;
        self.lean_ += (goal - self.lean_) * (1 - std::exp(-4 * dt));
        body->setLocalRotation(leanRest * Quat::euler({0, 0, self.lean_}));
    }

    // A four-speed automatic: the needle climbs through each gear's band and drops at a shift.
    void updateRpm(float dt) {
        float target = 0;
        if (self.engineOn) {
            static constexpr float kBands[] = {20, 40, 62, 200};
            float kmh = std::abs(forwardSpeed()) * 3.6f;
            float top = 20;
            if (self.gear > 0)
                for (float b : kBands) {
                    top = std::min(b, self.topSpeedKmh);
                    if (kmh < top) break;
                }
            float fromSpeed = self.maxRpm * std::min(1.0f, kmh / top);
            float fromThrottle = self.idleRpm + 500 * std::clamp(self.throttle_, 0.0f, 1.0f);
            target = std::clamp(std::max(fromSpeed, fromThrottle), self.idleRpm, self.maxRpm);
        }
        float k = 1 - std::exp(-8 * dt);  // the needle lags a little, as a real one does
        self.rpm_ += (target - self.rpm_) * k;
    }

    void bodyLeaving(Rigidbody& body) override {
        if (&body == rb) drop();
    }
};

void Vehicle::describe(Describe<Vehicle>& d) {
    d.field("engineOn", &Vehicle::engineOn)
        .field("gear", &Vehicle::gear)
        .field("controlMode", &Vehicle::controlMode)
        .field("maxEngineForce", &Vehicle::maxEngineForce)
        .field("enginePower", &Vehicle::enginePower)
        .field("topSpeedKmh", &Vehicle::topSpeedKmh)
        .above(0, 1000)
        .field("reverseTopSpeedKmh", &Vehicle::reverseTopSpeedKmh)
        .field("maxBrakeForce", &Vehicle::maxBrakeForce)
        .field("handbrakeForce", &Vehicle::handbrakeForce)
        .field("maxBrakeG", &Vehicle::maxBrakeG)
        .field("engineBrakeForce", &Vehicle::engineBrakeForce)
        .field("maxSteerAngle", &Vehicle::maxSteerAngle)
        .range(0, 89)
        .field("steerSpeed", &Vehicle::steerSpeed)
        .field("steerFadeFromKmh", &Vehicle::steerFadeFromKmh)
        .field("highSpeedSteerShare", &Vehicle::highSpeedSteerShare)
        .range(0, 1)
        .field("wheelTurnDegrees", &Vehicle::wheelTurnDegrees)
        .field("rollingResistance", &Vehicle::rollingResistance)
        .field("dragArea", &Vehicle::dragArea)
        .field("frontAxle", &Vehicle::frontAxle)
        .field("rearAxle", &Vehicle::rearAxle)
        .field("halfTrack", &Vehicle::halfTrack)
        .field("axleHeight", &Vehicle::axleHeight)
        .field("wheelRadius", &Vehicle::wheelRadius)
        .above(0, 10)
        .field("suspensionRest", &Vehicle::suspensionRest)
        .field("suspensionStiffness", &Vehicle::suspensionStiffness)
        .field("suspensionCompression", &Vehicle::suspensionCompression)
        .field("suspensionDamping", &Vehicle::suspensionDamping)
        .field("tyreGrip", &Vehicle::tyreGrip)
        .range(0, 10)
        .field("idleRpm", &Vehicle::idleRpm)
        .field("maxRpm", &Vehicle::maxRpm)
        .field("flipResetSeconds", &Vehicle::flipResetSeconds)
        .field("fallLimitY", &Vehicle::fallLimitY)
        .field("wheels", &Vehicle::wheels)
        .field("leanBody", &Vehicle::leanBody)
        .field("leanDegreesPerG", &Vehicle::leanDegreesPerG)
        .field("reverseBeep", &Vehicle::reverseBeep)
        .field("brakeLights", &Vehicle::brakeLights)
        .field("steeringWheel", &Vehicle::steeringWheel)
        .handler("startEngine", &Vehicle::startEngine)
        .handler("stopEngine", &Vehicle::stopEngine)
        .handler("drive", &Vehicle::driveGear)
        .handler("reverse", &Vehicle::reverseGear)
        .handler("resetUpright", &Vehicle::resetUpright);
}

Vehicle::Vehicle() : impl_(std::make_unique<Impl>(*this)) {}
Vehicle::~Vehicle() = default;

void Vehicle::setThrottle(float v) {
    throttle_ = std::clamp(v, 0.0f, 1.0f);
}
void Vehicle::setBrake(float v) {
    brake_ = std::clamp(v, 0.0f, 1.0f);
}
void Vehicle::setSteer(float v) {
    steer_ = std::clamp(v, -1.0f, 1.0f);
}
void Vehicle::setHandbrake(float v) {
    handbrake_ = std::clamp(v, 0.0f, 1.0f);
}

void Vehicle::press(Button b, bool down) {
    switch (b) {
        case Button::Accelerate:
            setThrottle(down ? 1 : 0);
            break;
        case Button::Brake:
            setBrake(down ? 1 : 0);
            break;
        case Button::Handbrake:
            setHandbrake(down ? 1 : 0);
            break;
        case Button::Left:
            left_ = down;
            refreshTouchSteer();
            break;
        case Button::Right:
            right_ = down;
            refreshTouchSteer();
            break;
    }
}

void Vehicle::refreshTouchSteer() {
    if (mode() != ControlMode::TouchButtons) return;
    setSteer(float(right_) - float(left_));
}

void Vehicle::setWheelAngle(float degrees) {
    if (mode() != ControlMode::SteeringWheel) return;
    setSteer(wheelTurnDegrees > 0 ? degrees / wheelTurnDegrees : 0);
}

void Vehicle::setControlMode(ControlMode m) {
    controlMode = int(m);
    left_ = right_ = false;
    setSteer(0);  // a held button or a turned wheel of the old mode lets go
}

float Vehicle::steerLimit() const {
    float kmh = std::abs(impl_->forwardSpeed()) * 3.6f;
    float span = std::max(topSpeedKmh - steerFadeFromKmh, 1.0f);
    float t = std::clamp((kmh - steerFadeFromKmh) / span, 0.0f, 1.0f);
    return maxSteerAngle * (1 - t * (1 - std::clamp(highSpeedSteerShare, 0.0f, 1.0f)));
}

float Vehicle::speedKmh() const {
    return impl_->chassis ? float(impl_->chassis->getLinearVelocity().length()) * 3.6f : 0;
}
float Vehicle::forwardSpeedKmh() const {
    return impl_->forwardSpeed() * 3.6f;
}

int Vehicle::wheelsOnGround() const {
    return impl_->car ? impl_->contacts : 0;
}

bool Vehicle::flipped() const {
    Vec3 up = object().rotation() * Vec3{0, 1, 0};
    return up.y < 0.3f;
}

void Vehicle::resetUpright() {
    SceneObject& o = object();
    Vec3 f = o.forward();
    float yaw = (std::abs(f.x) + std::abs(f.z) > 1e-4f) ? std::atan2(f.x, f.z) / kDeg : 0;
    o.setPosition(o.position() + Vec3{0, 1.5f, 0});
    o.setRotation(Quat::euler({0, yaw, 0}));
    if (Rigidbody* rb = o.get<Rigidbody>()) {
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
    impl_->flipTime = 0;
}

Vehicle* Vehicle::active(Engine& engine) {
    auto* roster = engine.module<VehicleRoster>();
    if (!roster || roster->live.empty()) return nullptr;
    return roster->live.back();
}

void Vehicle::onEnable() {
    auto* roster = engine().module<VehicleRoster>();
    if (!roster) roster = &engine().addModule(std::make_unique<VehicleRoster>());
    roster->live.push_back(this);
    impl_->world = &PhysicsWorld::of(engine());
    physics_detail::addListener(*impl_->world, *impl_);
}

void Vehicle::update() {
    bool braking = brake_ > 0.05f;
    for (int i = 0; i < brakeLights.size(); ++i)
        if (SceneObject* lamp = brakeLights.tryGet(i); lamp && lamp->activeSelf() != braking)
            lamp->setActive(braking);
    if (SceneObject* w = steeringWheel.get()) {
        if (!wheelRestKnown_) {
            wheelRest_ = w->localRotation();
            wheelRestKnown_ = true;
        }
        float share = maxSteerAngle > 0 ? steerAngle_ / maxSteerAngle : 0;
        w->setLocalRotation(wheelRest_ * Quat::euler({0, 0, -share * wheelTurnDegrees}));
    }
    AudioSource* beep = reverseBeep.get();
    if (!beep) return;
    bool want = gear < 0 && engineOn;
    if (want && !beep->isPlaying()) beep->play();
    if (!want && beep->isPlaying()) beep->stop();
}

void Vehicle::onDisable() {
    if (AudioSource* beep = reverseBeep.get(); beep && beep->isPlaying()) beep->stop();
    if (auto* roster = engine().module<VehicleRoster>()) std::erase(roster->live, this);
    impl_->drop();
    if (impl_->world) physics_detail::removeListener(*impl_->world, *impl_);
    rpm_ = 0;
}

}  // namespace wf
