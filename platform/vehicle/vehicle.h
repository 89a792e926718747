// Vehicle: the drivable bus. Four ray wheels under the Rigidbody on the same object.
//
// Inputs are virtual axes: throttle 0..1, brake 0..1, steer -1..1 (+1 turns towards +x, the
// driver's right), handbrake 0..1. The keyboard, a gamepad, the touch buttons and the steering
// wheel all end up in these same axes; the control mode only says which of the two on-screen
// controls feeds the steer axis (the pedal buttons work in both).
// Engine off: no drive force at all, the brakes still work. Gear drive pushes forwards, reverse
// backwards; the vehicle itself never changes gear (VehicleControls does, for the pedals). A bus
// lying on its side or roof and nearly still for flipResetSeconds is put back on its wheels; one
// that falls below fallLimitY (off the world) is set back where it last stood on its wheels.
// Brakes and handbrake together never decelerate more than maxBrakeG; with the engine on and the
// throttle up the engine holds the bus back a little (coasting), and the steering lock narrows
// above steerFadeFromKmh so the bus does not dart at speed.
// Needs a Rigidbody (the chassis mass, drag) and a solid collider on its object.
#pragma once

#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"

namespace wf {

class Vehicle : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Vehicle";

    // --- engine and gear (scene fields, also driven by the calls below) ---
    bool engineOn = true;
    int gear = 1;         // 1 drive, -1 reverse
    int controlMode = 0;  // 0 touch buttons, 1 steering wheel

    // --- tuning; defaults give a 12 t city bus ---
    float maxEngineForce = 16000;  // N at the driven (rear) wheels, at low speed
    float enginePower = 190000;    // W: above ~43 km/h the force is power / speed
    float topSpeedKmh = 90;
    float reverseTopSpeedKmh = 20;
    float maxBrakeForce = 70000;        // N, all four wheels together, at full brake (about 0.6 g)
    float handbrakeForce = 60000;       // N, rear wheels
    float maxBrakeG = 0.75f;            // the most brakes and handbrake together may decelerate
    float engineBrakeForce = 3000;      // N against the motion, engine on, throttle up, in gear
    float maxSteerAngle = 35;           // degrees at the front wheels
    float steerSpeed = 70;              // degrees per second the front wheels turn
    float steerFadeFromKmh = 30;        // above this the lock narrows ...
    float highSpeedSteerShare = 0.35f;  // ... to this share of maxSteerAngle at topSpeedKmh
    float wheelTurnDegrees = 450;       // steering-wheel control: rotation for a full lock
    float rollingResistance = 0.01f;    // times the weight
    float dragArea = 5;                 // m^2, drag coefficient times frontal area
    float frontAxle = 3.2f;             // z of the front wheels, object space
    float rearAxle = -3.0f;             // z of the rear wheels
    float halfTrack = 1.05f;            // x distance of each wheel from the middle
    float axleHeight = 0.35f;           // y of the suspension mounts
    float wheelRadius = 0.5f;
    float suspensionRest = 0.35f;
    float suspensionStiffness = 30;  // per unit of chassis mass
    float suspensionCompression = 2.5f;
    float suspensionDamping = 4;
    float tyreGrip = 1.1f;  // friction coefficient of the tyres
    float idleRpm = 700;
    float maxRpm = 2600;
    float flipResetSeconds = 2;
    float fallLimitY = -30;  // world y below which the bus is set back on the road
    Table<SceneObject>
        wheels;  // optional wheel models: front left, front right, rear left, rear right
    Ref<SceneObject> leanBody;       // optional: the body model, rolled a little in bends
    float leanDegreesPerG = 4;       // its roll for 1 g of sideways acceleration (capped at 1 g)
    Ref<AudioSource> reverseBeep;    // optional: loops while in reverse with the engine on
    Table<SceneObject> brakeLights;  // optional: shown while the brake pedal is pressed
    Ref<SceneObject> steeringWheel;  // optional: turns about its z with the front wheels,
                                     // wheelTurnDegrees at full lock

    static void describe(Describe<Vehicle>& d);

    Vehicle();
    ~Vehicle() override;

    // --- axes ---
    void setThrottle(float v);   // 0..1
    void setBrake(float v);      // 0..1
    void setSteer(float v);      // -1..1
    void setHandbrake(float v);  // 0..1
    float throttle() const { return throttle_; }
    float brake() const { return brake_; }
    float steer() const { return steer_; }
    float handbrake() const { return handbrake_; }

    // --- the two on-screen controls ---
    enum class Button { Accelerate, Brake, Left, Right, Handbrake };
    void press(Button b, bool down);    // touch buttons
    void setWheelAngle(float degrees);  // steering wheel, + to the right
    enum class ControlMode { TouchButtons = 0, SteeringWheel = 1 };
    void setControlMode(ControlMode m);
    ControlMode mode() const {
        return controlMode == 1 ? ControlMode::SteeringWheel : ControlMode::TouchButtons;
    }

    // --- engine and gear ---
    void startEngine() { engineOn = true; }
    void stopEngine() { engineOn = false; }
    void driveGear() { gear = 1; }
    void reverseGear() { gear = -1; }

    // --- readouts ---
    float speedKmh() const;         // magnitude
    float forwardSpeedKmh() const;  // along the bus's facing; negative when rolling back
    float engineRpm() const { return rpm_; }
    float steerAngle() const { return steerAngle_; }  // degrees at the front wheels now
    float steerLimit() const;  // the largest angle the front wheels may take at this speed
    // Degrees the lean body is rolled about the bus's forward axis; positive in a right-hand
    // bend, where the body leans left, out of the bend.
    float leanAngle() const { return lean_; }
    int wheelsOnGround() const;
    bool flipped() const;
    void resetUpright();

    // The vehicle being driven: the most recently enabled one still active. Null when none.
    static Vehicle* active(Engine& engine);

    void onEnable() override;
    void onDisable() override;
    void update() override;

    struct Impl;

  private:
    void refreshTouchSteer();
    std::unique_ptr<Impl> impl_;
    float throttle_ = 0, brake_ = 0, steer_ = 0, handbrake_ = 0;
    bool left_ = false, right_ = false;
    float rpm_ = 0;
    float steerAngle_ = 0;
    Quat wheelRest_;  // the steering wheel's own rotation, before any turn
    bool wheelRestKnown_ = false;
    float lean_ = 0;
};

}  // namespace wf
