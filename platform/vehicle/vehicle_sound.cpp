// VehicleSound: engine pitch and load, air-brake hiss, tyre roll by speed and surface.
#include "platform/vehicle/vehicle_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

namespace {

// Does not limit t; the callers here pass shares already kept within 0 to 1.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Plays a looping source at this volume and rate, or stops it when it would not be heard, so
// an inaudible loop holds no mixer channel.
void keepLoop(AudioSource* s, float volume, float rate) {
    if (!s) return;
    s->setPitch(rate);
    if (volume < 0.01f) {
        if (s->isPlaying()) s->stop();
        return;
    }
    s->setVolume(volume);
    // A paused loop is left paused; playing it here would undo the pause on the next frame.
    if (!s->isPlaying() && !s->isPaused()) s->play();
}

}  // namespace

void VehicleSound::describe(Describe<VehicleSound>& d) {
    d.field("engineLoop", &VehicleSound::engineLoop)
        .field("airBrake", &VehicleSound::airBrake)
        .field("tyresRoad", &VehicleSound::tyresRoad)
        .field("tyresRough", &VehicleSound::tyresRough)
        .field("starter", &VehicleSound::starter)
        .field("tick", &VehicleSound::tick)
        .field("indicators", &VehicleSound::indicators)
        .field("roads", &VehicleSound::roads)
        .field("maxPitch", &VehicleSound::maxPitch)
        .range(AudioSource::kMinPitch, AudioSource::kMaxPitch)
        .field("idleVolume", &VehicleSound::idleVolume)
        .range(0, 1)
        .field("pullVolume", &VehicleSound::pullVolume)
        .range(0, 1)
        .field("coastVolume", &VehicleSound::coastVolume)
        .range(0, 1)
        .field("tyreVolume", &VehicleSound::tyreVolume)
        .range(0, 1)
        .field("fullRollKmh", &VehicleSound::fullRollKmh)
        .above(0, 1000)
        .field("restKmh", &VehicleSound::restKmh)
        .field("minStopKmh", &VehicleSound::minStopKmh);
}

// Looks the vehicle up once. Without one, vehicle_ stays null and update() returns before touching
// any source.
void VehicleSound::start() {
    vehicle_ = object().get<Vehicle>();
    if (!vehicle_)
        Log::warn(
            "VehicleSound on '" + object().name() + "' has no Vehicle beside it; it is silent",
            "audio");
}

float VehicleSound::engineRate() const {
    AudioSource* s = engineLoop.get();
    return s ? s->pitch : 1;
}

// Asks whether the loop is playing, because a stopped source can keep the last volume it was
// given.
float VehicleSound::engineVolume() const {
    AudioSource* s = engineLoop.get();
    return s && s->isPlaying() ? s->volume : 0;
}

void VehicleSound::update() {
    if (!vehicle_) return;
    const Vehicle& v = *vehicle_;
    float dt = float(engine().clock().deltaTime());
    float kmh = v.speedKmh();
    updateEngine(v, dt);
    updateBrakes(v, kmh);
    updateTyres(v, kmh);
    updateTick();
}

void VehicleSound::updateEngine(const Vehicle& v, float dt) {
    AudioSource* s = engineLoop.get();
    const AudioSource* start = starter.get();
    // One start of the starter is enough, and having no starter counts as started.
    bool started = !start || start->timesStarted() > 0;
    if (!v.engineOn || !v.isActiveAndEnabled() || !started) {
        // The next start then builds up from no load instead of resuming at the old loudness.
        load_ = 0;
        if (s && s->isPlaying()) s->stop();
        return;
    }
    // The load follows the pedal quickly but not at once, as the turbo and the fuel do.
    load_ += (std::clamp(v.throttle(), 0.0f, 1.0f) - load_) * (1 - std::exp(-10 * dt));
    float idle = std::max(v.idleRpm, 1.0f);
    // At least 1, so the division below holds even when maxRpm is not above idleRpm.
    float span = std::max(v.maxRpm - idle, 1.0f);
    // With idle at 600 and maximum at 2600, 1600 rpm gives a share of 0.5, and the default
    // maxPitch of 2.6 then gives a rate of 1.8.
    float share = std::clamp((v.engineRpm() - idle) / span, 0.0f, 1.0f);
    float rate = lerp(1, maxPitch, share);
    // Throttle up, a turning engine is quieter than at idle: it is being driven by the wheels.
    float quiet = lerp(idleVolume, coastVolume, std::min(1.0f, share * 3));
    // Pulling grows from 0.7 of pullVolume at idle speed to all of it at full speed, while the
    // quiet side has already reached coastVolume at a third of the range.
    float loud = pullVolume * lerp(0.7f, 1, share);
    // The floor of 0.02 lies above keepLoop's cut-off of 0.01, so a running engine's loop is not
    // stopped for being too quiet.
    keepLoop(s, std::max(lerp(quiet, loud, load_), 0.02f), rate);
}

void VehicleSound::updateBrakes(const Vehicle& v, float kmh) {
    bool braking = std::max(v.brake(), v.handbrake()) > 0.3f;
    // Arms the hiss for the next stop. Creeping between restKmh and minStopKmh does not, so
    // inching forward in a queue makes no new stopping hiss.
    if (kmh >= minStopKmh) moved_ = true;
    bool hiss = false;
    if (kmh < restKmh && braking && moved_) {
        // Came to rest on the brake: the brakes hold and let out their air.
        moved_ = false;
        resting_ = true;
        hiss = true;
    } else if (resting_ && !braking) {
        // The brake lets go at a standstill (or the bus pulls away): the valve hisses again.
        resting_ = false;
        // resting_ is cleared either way, but a brake released at minStopKmh or faster stays
        // silent.
        hiss = kmh < minStopKmh;
    }
    if (!hiss) return;
    // Counted even when there is no airBrake source, so the readout does not depend on the sound.
    ++hisses_;
    if (AudioSource* s = airBrake.get()) s->play();
}

void VehicleSound::updateTyres(const Vehicle& v, float kmh) {
    // Worked out while standing too, so onRoad() stays current.
    onRoad_ = overRoad();
    bool rolling = v.isActiveAndEnabled() && v.wheelsOnGround() > 0 && kmh >= restKmh;
    float share = std::clamp(kmh / fullRollKmh, 0.0f, 1.0f);
    // The square root brings the sound in early: at 17.5 of 70 km/h the share is 0.25 and the
    // volume already half of tyreVolume.
    float volume = rolling ? tyreVolume * std::sqrt(share) : 0;
    float rate = lerp(0.8f, 1.6f, share);
    // Both loops are updated every frame, one of them with volume 0, so crossing the road's edge
    // stops one and starts the other.
    keepLoop(tyresRoad.get(), onRoad_ ? volume : 0, rate);
    keepLoop(tyresRough.get(), onRoad_ ? 0 : volume, rate);
}

void VehicleSound::updateTick() {
    unsigned on = 0;
    for (int i = 0; i < indicators.size() && i < 32; ++i)
        if (const SceneObject* side = indicators.tryGet(i); side && side->activeInHierarchy())
            on |= 1u << i;
    // Only sides that were off last time: with on at binary 11 and sidesOn_ at 01, fresh is 10 and
    // the tick restarts.
    unsigned fresh = on & ~sidesOn_;
    sidesOn_ = on;
    AudioSource* s = tick.get();
    if (!s) return;
    if (!on) {
        if (s->isPlaying()) s->stop();
    } else if (fresh || (!s->isPlaying() && !s->isPaused())) {
        s->play();  // from the start, as the side's blink starts again
    }
}

bool VehicleSound::ticking() const {
    const AudioSource* s = tick.get();
    return s && s->isPlaying();
}

bool VehicleSound::overRoad() const {
    if (roads.size() == 0) return true;
    Vec3 p = object().position();
    // Entries already worked out are kept, and added ones begin with reach 0, which marks them as
    // not yet computed.
    pieces_.resize(size_t(roads.size()));
    for (int i = 0; i < roads.size(); ++i) {
        const SceneObject* r = roads.tryGet(i);
        if (!r || !r->activeInHierarchy()) continue;
        Piece& c = pieces_[size_t(i)];
        // A computed reach is at least 0.001, so even a piece of zero size is not worked out again
        // each frame.
        if (std::uint64_t stamp = r->transformStamp(); stamp != c.stamp || c.reach == 0) {
            Vec3 size = r->lossyScale();
            c = {stamp,
                 r->position(),
                 {size.x / 2, size.y / 2, size.z / 2},
                 r->rotation().conjugate(),
                 std::sqrt(size.x * size.x + size.z * size.z) / 2 + 1e-3f};
        }
        Vec3 d = p - c.centre;
        // A cheap test before the rotation. A piece 6 by 8 has a half diagonal of 5, so however it
        // is turned about the vertical, no point of it lies further off than that along x or z.
        if (std::abs(d.x) > c.reach || std::abs(d.z) > c.reach) continue;
        Vec3 local = c.inverse * d;
        // Height is not compared, so a bus lifted off the surface is still over the road.
        if (std::abs(local.x) <= c.half.x && std::abs(local.z) <= c.half.z) return true;
    }
    return false;
}

// A hiss under way is left to finish, since airBrake is not in the list.
void VehicleSound::onDisable() {
    for (AudioSource* s : {engineLoop.get(), tyresRoad.get(), tyresRough.get(), tick.get()})
        if (s && s->isPlaying()) s->stop();
    load_ = 0;
    // A side still shown on return then counts as fresh and restarts the tick.
    sidesOn_ = 0;
    resting_ = moved_ = false;
}

}  // namespace wf
