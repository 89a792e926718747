// VehicleSound: what a bus sounds like, from what the Vehicle on the same object does.
//
// The engine loop (recorded at idle) plays while the engine runs: its pitch follows the engine
// speed, its loudness the load: quiet at idle, loud when pulling, quieter still when coasting
// with the throttle up. The air brakes hiss once when the bus comes to rest on the brake and once
// when the brake lets go at a standstill. The tyres roll louder and higher with speed: the road
// loop over a shown road piece, the rough loop (grass, gravel) anywhere else. The indicators'
// relay ticks once for the bus, however many sides blink (the hazard lights are no louder).
// Every source is optional; a missing one only leaves its sound out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"

namespace wf {

class Vehicle;

class VehicleSound : public Behaviour {
  public:
    static constexpr const char* kTypeName = "VehicleSound";

    Ref<AudioSource> engineLoop;  // looping; its pitch 1 is the idle speed
    Ref<AudioSource> airBrake;    // one hiss
    Ref<AudioSource> tyresRoad;   // looping roll on the road
    Ref<AudioSource> tyresRough;  // looping roll off the road
    // The engine's start sound: with one, the engine loop is heard only once it has played (a
    // bus waiting for its driver through the intro stands silent).
    Ref<AudioSource> starter;
    Ref<AudioSource> tick;  // looping relay click, while any of `indicators` is shown
    // The indicator sides (their lamps blink while shown); a side coming on restarts the tick,
    // in step with its lamps.
    Table<SceneObject> indicators;
    // Road pieces, each a unit box scaled to its size: over a shown one the bus is on the road.
    // With none listed every ground counts as road.
    Table<SceneObject> roads;

    float maxPitch = 2.6f;     // the engine loop's rate at the vehicle's maxRpm
    float idleVolume = 0.4f;   // engine, idle
    float pullVolume = 1.0f;   // engine, full throttle at full engine speed
    float coastVolume = 0.2f;  // engine, throttle up above idle speed
    float tyreVolume = 0.7f;   // tyres at fullRollKmh
    float fullRollKmh = 70;    // the tyres are as loud as they get from here
    float restKmh = 1.0f;      // slower than this the bus stands
    float minStopKmh = 4.0f;   // a hiss at rest needs the bus to have been at least this fast

    static void describe(Describe<VehicleSound>& d);

    void start() override;
    void update() override;
    void onDisable() override;

    // --- readouts, for tests and scenarios ---
    float engineLoad() const { return load_; }  // 0 idle or coasting .. 1 pulling
    float engineRate() const;                   // the engine loop's pitch now
    float engineVolume() const;                 // the engine loop's own volume now
    bool onRoad() const { return onRoad_; }
    int hisses() const { return hisses_; }
    bool ticking() const;

  private:
    void updateEngine(const Vehicle& v, float dt);
    void updateBrakes(const Vehicle& v, float kmh);
    void updateTyres(const Vehicle& v, float kmh);
    void updateTick();
    bool overRoad() const;
    // Each road piece's pose, worked out again only when the piece moves (the pieces are fixed,
    // and a long level has hundreds of them).
    struct Piece {
        std::uint64_t stamp = 0;
        Vec3 centre, half;
        Quat inverse;
        float reach = 0;
    };
    mutable std::vector<Piece> pieces_;

    Vehicle* vehicle_ = nullptr;
    float load_ = 0;
    bool moved_ = false;    // faster than minStopKmh since the last time it came to rest
    bool resting_ = false;  // came to rest on the brake; the brake still held
    bool onRoad_ = true;
    int hisses_ = 0;
    unsigned sidesOn_ = 0;  // one bit per indicator side, as last seen
};

}  // namespace wf
