// Traffic: the lanes, lights and junctions, and one step that moves every car by the rules.
#include "platform/vehicle/traffic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

namespace {

constexpr float kDeg = 180.0f / std::numbers::pi_v<float>;
constexpr float kSpacing = 1.0f;      // metres between the points a car looks ahead along
constexpr float kCarDecel = 3.0f;     // m/s^2 a car plans to stop with
constexpr float kCarAccel = 2.0f;     // m/s^2 it pulls away with
constexpr float kHardDecel = 7.0f;    // m/s^2 it may brake with when something appears
constexpr float kCarGap = 2.0f;       // metres a car stands behind what it waits for
constexpr float kCornerAccel = 2.5f;  // m/s^2 across the lane a car takes a bend with
constexpr float kBendDecel = 2.0f;    // m/s^2 it slows down for a bend with
constexpr float kMinBend = 1.5f;      // m/s: the slowest it takes the tightest bend at
constexpr float kSideRoom = 0.3f;     // metres beyond a user's half width that count as in the way
constexpr float kParallel = 0.9f;     // headings this close share a junction
constexpr float kMaxSteer = 35.0f;    // degrees a front wheel turns at most

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

float flatLength(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

Vec3 flatUnit(Vec3 v, Vec3 fallback = {0, 0, 1}) {
    float l = flatLength(v);
    return l > 1e-5f ? Vec3{v.x / l, 0, v.z / l} : fallback;
}

Vec3 rightOf(Vec3 f) {
    return {f.z, 0, -f.x};
}

}  // namespace

// --- footprints ---------------------------------------------------------------------------

bool Footprint::contains(Vec3 p, float grow) const {
    Vec3 d = flat(p - centre);
    return std::abs(dot(d, forward)) <= halfLength + grow &&
           std::abs(dot(d, rightOf(forward))) <= halfWidth + grow;
}

bool Footprint::overlaps(const Footprint& o) const {
    Vec3 d = flat(o.centre - centre);
    const Vec3 axes[4] = {forward, rightOf(forward), o.forward, rightOf(o.forward)};
    for (Vec3 a : axes) {
        auto reach = [&](const Footprint& f) {
            return f.halfLength * std::abs(dot(f.forward, a)) +
                   f.halfWidth * std::abs(dot(rightOf(f.forward), a));
        };
        if (std::abs(dot(d, a)) > reach(*this) + reach(o)) return false;
    }
    return true;
}

// --- lanes --------------------------------------------------------------------------------

void TrafficLoop::rebuild() const {
    pts_.clear();
    start_.clear();
    for (size_t k = 0; k + 2 < points.size(); k += 3)
        pts_.push_back({points[k], points[k + 1], points[k + 2]});
    if (pts_.size() < 2) return;
    float sum = 0;
    start_.push_back(0);
    for (size_t i = 0; i < pts_.size(); ++i) {
        sum += (pts_[(i + 1) % pts_.size()] - pts_[i]).length();
        start_.push_back(sum);
    }
    // The bends a metre apart: the turn over 4 m gives the curvature, the curvature the speed
    // (v^2 = a r); then, going backwards twice round the ring, each metre no faster than a car
    // braking gently could slow from to the limit of the next.
    limit_.assign(size_t(std::max(1.0f, std::ceil(sum))), 0.0f);
    const size_t n = limit_.size();
    for (size_t k = 0; k < n; ++k) {
        Vec3 a = flatUnit(direction(float(k) - 2)), b = flatUnit(direction(float(k) + 2));
        float turn = std::acos(std::clamp(dot(a, b), -1.0f, 1.0f));
        float curvature = turn / 4;
        limit_[k] = curvature > 1e-4f ? std::max(kMinBend, std::sqrt(kCornerAccel / curvature))
                                      : Traffic::kNone;
    }
    const float step = sum / float(n);
    for (int round = 0; round < 2; ++round)
        for (size_t k = n; k-- > 0;)
            limit_[k] = std::min(limit_[k], std::sqrt(limit_[(k + 1) % n] * limit_[(k + 1) % n] +
                                                      2 * kBendDecel * step));
}

float TrafficLoop::bendLimit(float s) const {
    float total = length();
    if (!(total > 0) || limit_.empty()) return Traffic::kNone;
    s = std::fmod(s, total);
    if (s < 0) s += total;
    float at = s / total * float(limit_.size());
    size_t k = std::min(size_t(at), limit_.size() - 1);
    float t = at - float(k);
    return limit_[k] + (limit_[(k + 1) % limit_.size()] - limit_[k]) * t;
}

float TrafficLoop::length() const {
    build();
    return start_.empty() ? 0 : start_.back();
}

Vec3 TrafficLoop::at(float s) const {
    size_t segment = 0;
    return at(s, segment);
}

Vec3 TrafficLoop::at(float s, size_t& segment) const {
    float total = length();
    if (!(total > 0)) return pts_.empty() ? object().position() : pts_[0];
    s = std::fmod(s, total);
    if (s < 0) s += total;
    // The segment holding s (start_[k] <= s < start_[k + 1]) is the search's answer too.
    auto holds = [&](size_t k) {
        return k + 1 < start_.size() && start_[k] <= s && s < start_[k + 1];
    };
    size_t i;
    if (holds(segment)) {
        i = segment;
    } else if (holds(segment + 1)) {
        i = segment + 1;
    } else {
        auto it = std::upper_bound(start_.begin(), start_.end(), s);
        i = size_t(std::max<long>(0, long(it - start_.begin()) - 1));
    }
    i = std::min(i, pts_.size() - 1);
    segment = i;
    float seg = start_[i + 1] - start_[i];
    float k = seg > 0 ? (s - start_[i]) / seg : 0;
    Vec3 a = pts_[i], b = pts_[(i + 1) % pts_.size()];
    return a + (b - a) * k;
}

Vec3 TrafficLoop::direction(float s) const {
    size_t ahead = 0, behind = 0;
    return direction(s, ahead, behind);
}

Vec3 TrafficLoop::direction(float s, size_t& ahead, size_t& behind) const {
    Vec3 d = at(s + 0.75f, ahead) - at(s - 0.75f, behind);
    float l = d.length();
    return l > 1e-5f ? d * (1 / l) : Vec3{0, 0, 1};
}

// --- cars ---------------------------------------------------------------------------------

void TrafficCar::describe(Describe<TrafficCar>& d) {
    d.field("start", &TrafficCar::start).field("cruiseKmh", &TrafficCar::cruiseKmh).range(0, 200);
    d.field("size", &TrafficCar::size).field("brakeLights", &TrafficCar::brakeLights);
    d.field("wheels", &TrafficCar::wheels);
    d.field("wheelRadius", &TrafficCar::wheelRadius).above(0, 5);
    d.field("wheelbase", &TrafficCar::wheelbase).range(0, 20);
}

Footprint TrafficCar::footprint() const {
    Footprint f;
    // Where the traffic last set it (the object's world pose costs a walk up its parents).
    f.centre = placed_ ? pos_ : object().position();
    f.forward = placed_ ? fwd_ : flatUnit(object().forward());
    f.halfLength = size.z * 0.5f;
    f.halfWidth = size.x * 0.5f;
    return f;
}

void TrafficCar::onEnable() {
    SceneObject* parent = object().parent();
    loop_ = parent ? parent->get<TrafficLoop>() : nullptr;
    if (!loop_)
        Log::warn("TrafficCar on " + object().path() +
                      ": its parent has no TrafficLoop; the car stands where it is",
                  "traffic");
    Traffic::of(engine()).cars_.push_back(this);
}

void TrafficCar::onDisable() {
    if (Traffic* t = Traffic::find(engine())) {
        std::erase(t->cars_, this);
        for (auto& [j, h] : t->holds_) {
            h.holders.erase(this);
            h.waiting.erase(this);
        }
    }
    v_ = 0;
}

// --- lights and junctions -----------------------------------------------------------------

void TrafficLight::describe(Describe<TrafficLight>& d) {
    d.field("stopLine", &TrafficLight::stopLine).field("approach", &TrafficLight::approach);
    d.field("halfWidth", &TrafficLight::halfWidth).range(0.1, 50);
    d.field("phase", &TrafficLight::phase).range(0, 1);
    d.field("green", &TrafficLight::green).range(0, 600);
    d.field("amber", &TrafficLight::amber).range(0, 600);
    d.field("clear", &TrafficLight::clear).range(0, 600);
    d.field("offset", &TrafficLight::offset).field("lamps", &TrafficLight::lamps);
}

TrafficLight::State TrafficLight::stateAt(double time) const {
    double c = cycle();
    if (!(c > 0)) return State::Green;
    double t = std::fmod(time + offset + (phase ? c / 2 : 0), c);
    if (t < 0) t += c;
    if (t < green) return State::Green;
    if (t < green + amber) return State::Amber;
    return State::Red;
}

TrafficLight::State TrafficLight::state() const {
    return stateAt(engine().clock().time());
}

void TrafficLight::onEnable() {
    Traffic::of(engine()).lights_.push_back(this);
    shown_ = -1;
}

void TrafficLight::onDisable() {
    if (Traffic* t = Traffic::find(engine())) std::erase(t->lights_, this);
}

void TrafficJunction::onEnable() {
    Traffic::of(engine()).junctions_.push_back(this);
}

void TrafficJunction::onDisable() {
    if (Traffic* t = Traffic::find(engine())) {
        std::erase(t->junctions_, this);
        t->holds_.erase(this);
    }
}

float TrafficHum::loudness(float metres, float share) const {
    float near = std::clamp(1 - metres / std::max(range, 1.0f), 0.0f, 1.0f);
    return loudest * near * near * (0.35f + 0.65f * std::clamp(share, 0.0f, 1.0f));
}

void TrafficHum::onEnable() {
    Traffic::of(engine()).hums_.push_back(this);
}

void TrafficHum::onDisable() {
    if (Traffic* t = Traffic::find(engine())) std::erase(t->hums_, this);
}

// --- the module ---------------------------------------------------------------------------

Traffic& Traffic::of(Engine& engine) {
    if (auto* t = engine.module<Traffic>()) return *t;
    return engine.addModule(std::make_unique<Traffic>(engine));
}

Traffic* Traffic::find(Engine& engine) {
    return engine.module<Traffic>();
}

bool Traffic::vehicleFootprint(const Vehicle& v, Footprint& out) {
    const SceneObject& o = v.object();
    out.forward = flatUnit(o.forward());
    Vec3 size{2.5f, 3, 12}, centre;
    if (const auto* box = o.get<BoxCollider>()) {
        size = box->size * o.lossyScale();
        centre = box->center * o.lossyScale();
    }
    out.centre = o.position() + o.rotation() * centre;
    out.halfLength = std::abs(size.z) * 0.5f;
    out.halfWidth = std::abs(size.x) * 0.5f;
    return true;
}

void Traffic::updateLights() {
    double now = engine_.clock().time();
    for (TrafficLight* l : lights_) {
        int lit = 2 - int(l->stateAt(now));  // lamps are red, amber, green
        if (lit == l->shown_) continue;
        l->shown_ = lit;
        for (int k = 0; k < l->lamps.size(); ++k)
            if (SceneObject* lamp = l->lamps.tryGet(k)) lamp->setActive(k == lit);
    }
}

void Traffic::gatherUsers() {
    users_.clear();
    for (TrafficCar* c : cars_) users_.push_back({c, c->footprint(), true});
    vehicleId_ = nullptr;
    if (Vehicle* v = Vehicle::active(engine_)) {
        Footprint f;
        if (vehicleFootprint(*v, f)) {
            vehicleId_ = v;
            users_.push_back({v, f, false});
        }
    }
    // Who is in a junction holds it; who has left it (or is gone) lets go.
    for (TrafficJunction* j : junctions_) {
        Hold& h = holds_[j];
        Vec3 c = j->object().position();
        for (auto it = h.holders.begin(); it != h.holders.end();) {
            auto u = std::find_if(users_.begin(), users_.end(),
                                  [&](const User& x) { return x.id == it->first; });
            bool keep = false;
            if (u != users_.end()) {
                Vec3 d = flat(u->fp.centre - c);
                bool inside = flatLength(d) <= j->radius + u->fp.halfLength + 1;
                bool away = dot(d, u->fp.forward) > 0;
                keep = inside || (!away && flatLength(d) < j->radius + 60);
            }
            it = keep ? std::next(it) : h.holders.erase(it);
        }
        for (auto it = h.waiting.begin(); it != h.waiting.end();) {
            bool live = std::any_of(users_.begin(), users_.end(),
                                    [&](const User& x) { return x.id == it->first; });
            it = live ? std::next(it) : h.waiting.erase(it);
        }
        for (const User& u : users_)
            if (flatLength(flat(u.fp.centre - c)) <= j->radius + 1 && !h.holders.count(u.id))
                h.holders[u.id] = {u.fp.forward, u.fp.forward, u.car};
    }
}

namespace {

template <class P>
bool compatible(const P& a, const P& b) {
    // Cars going straight on along parallel lanes pass each other; a turn crosses lanes, so
    // anyone turning (and the driven vehicle) shares only with traffic that comes in and goes
    // out its way.
    bool straight = dot(a.in, a.out) > kParallel && dot(b.in, b.out) > kParallel;
    if (a.car && b.car && straight) return std::abs(dot(a.in, b.in)) > kParallel;
    return dot(a.in, b.in) > kParallel && dot(a.out, b.out) > kParallel;
}

}  // namespace

float Traffic::free(const void* id, const Footprint& me, bool isCar, const std::vector<Vec3>& ahead,
                    float spacing, float speed) {
    if (ahead.empty()) return kNone;
    const float look = float(ahead.size()) * spacing;
    float gap = kNone;
    // Road users in the way.
    for (const User& u : users_) {
        if (u.id == id) continue;
        if (flatLength(flat(u.fp.centre - me.centre)) >
            look + u.fp.halfLength + me.halfLength + u.fp.halfWidth + 2)
            continue;
        for (size_t k = 0; k < ahead.size(); ++k)
            if (u.fp.contains(ahead[k], me.halfWidth + kSideRoom)) {
                gap = std::min(gap, float(k) * spacing);
                break;
            }
    }
    // Lights that are not green, for traffic going their way, stop lines still ahead.
    const Vec3 nose = me.centre + me.forward * me.halfLength;
    for (const TrafficLight* l : lights_) {
        TrafficLight::State st = l->stateAt(engine_.clock().time());
        if (st == TrafficLight::State::Green) continue;
        Vec3 ap = flatUnit(l->approach);
        if (dot(me.forward, ap) < 0.7f) continue;
        float along = dot(flat(l->stopLine - nose), ap);
        if (along < -0.5f || along > look) continue;
        if (std::abs(dot(flat(l->stopLine - me.centre), rightOf(ap))) > l->halfWidth) continue;
        // At amber, whoever is too near to stop in comfort drives on.
        if (st == TrafficLight::State::Amber && along < speed * speed / (2 * 3.5f)) continue;
        gap = std::min(gap, std::max(0.0f, along));
    }
    // Junctions: claimed on the way in, or waited for while crossing traffic holds them.
    const double now = engine_.clock().time();
    // The ground box round the look-ahead: most junctions are far outside it.
    float x0 = ahead[0].x, x1 = x0, z0 = ahead[0].z, z1 = z0;
    for (const Vec3& p : ahead) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    for (const TrafficJunction* j : junctions_) {
        Vec3 c = j->object().position();
        const float reach = j->radius + 0.01f;
        if (c.x < x0 - reach || c.x > x1 + reach || c.z < z0 - reach || c.z > z1 + reach) continue;
        size_t k = 0;
        while (k < ahead.size() && flatLength(flat(ahead[k] - c)) > j->radius) ++k;
        if (k == ahead.size()) continue;
        Hold& h = holds_[j];
        if (h.holders.count(id)) continue;
        float enter = float(k) * spacing;
        if (gap < enter) continue;  // something stops it before it gets there
        // The way through: in along the look-ahead where it enters, out where it leaves (or
        // as far as it looks).
        size_t m = k + 1;
        while (m < ahead.size() && flatLength(flat(ahead[m] - c)) <= j->radius) ++m;
        m = std::min(m, ahead.size() - 1);
        Passage mine{k > 0 ? flatUnit(ahead[k] - ahead[k - 1], me.forward) : me.forward,
                     m > 0 ? flatUnit(ahead[m] - ahead[m - 1], me.forward) : me.forward, isCar};
        auto waited = h.waiting.find(id);
        bool blocked = false;
        for (auto& [other, held] : h.holders)
            if (other != id && !compatible(mine, held)) blocked = true;
        for (auto& [other, w] : h.waiting) {
            if (other == id || blocked) continue;
            bool earlier = waited == h.waiting.end() || w.first < waited->second.first;
            if (earlier && !compatible(mine, w.second)) blocked = true;
        }
        float claimAt = speed * speed / (2 * kCarDecel) + 3;
        if (blocked) {
            gap = std::min(gap, std::max(0.0f, enter - 0.5f));
            if (enter <= claimAt + 2 && waited == h.waiting.end()) h.waiting[id] = {now, mine};
        } else if (enter <= claimAt) {
            h.holders[id] = mine;
            h.waiting.erase(id);
        }
    }
    return gap;
}

float Traffic::freeAhead(const Vehicle& v, const std::vector<Vec3>& ahead, float spacing,
                         float speed) {
    Footprint me;
    if (!vehicleFootprint(v, me)) return kNone;
    if (users_.empty() && cars_.empty()) return kNone;
    return free(&v, me, false, ahead, spacing, speed);
}

void Traffic::moveCar(TrafficCar& c, double dt) {
    TrafficLoop* loop = c.loop_;
    if (!loop || !(loop->length() > 0)) {
        if (loop && !c.warned_) {
            c.warned_ = true;
            Log::warn("TrafficLoop on " + loop->object().path() +
                          ": points needs at least two x, y, z triples; its cars stand still",
                      "traffic");
        }
        return;
    }
    const float total = loop->length();
    auto place = [&]() {
        Vec3 p = loop->at(c.s_), d = loop->direction(c.s_);
        // The body from the rear axle's point on the lane to the front axle's: it turns in
        // through a bend over its length rather than at each corner of the lane's line.
        const float half = std::max(c.wheelbase * 0.5f, 0.4f);
        Vec3 rear = loop->at(c.s_ - half), front = loop->at(c.s_ + half);
        if (Vec3 axle = front - rear; axle.length() > 0.5f * half) d = axle * (1 / axle.length());
        // The front wheels point along the lane one wheelbase on: into the bend ahead.
        Vec3 body = flatUnit(d), ahead = flatUnit(loop->at(c.s_ + 3 * half) - front);
        float turn = std::atan2(body.z * ahead.x - body.x * ahead.z, dot(body, ahead)) * kDeg;
        c.steer_ = std::clamp(turn, -kMaxSteer, kMaxSteer);
        float yaw = std::atan2(d.x, d.z) * kDeg;
        float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kDeg;
        Quat q = Quat::euler({pitch, yaw, 0});
        if (c.plainFrame_) {
            // The loop's frame is the world's: no walk up the parents for every move.
            c.object().setLocalPosition(p);
            c.object().setLocalRotation(q);
        } else {
            c.object().setPosition(p);
            c.object().setRotation(q);
        }
        c.pos_ = p;
        c.fwd_ = flatUnit(d);
        for (int k = 0; k < c.wheels.size() && k < 4; ++k)
            if (SceneObject* w = c.wheels.tryGet(k))
                w->setLocalRotation(Quat::euler({c.roll_, k < 2 ? c.steer_ : 0.0f, 0}));
    };
    if (!c.placed_) {
        c.placed_ = true;
        const SceneObject* frame = c.object().parent();
        c.plainFrame_ = !frame || (frame->position() == Vec3{} &&
                                   nearlyEqual(frame->rotation(), Quat{}, 1e-6f) &&
                                   frame->lossyScale() == Vec3{1, 1, 1});
        c.s_ = std::fmod(std::max(0.0f, c.start), total);
        place();
    }
    Footprint me = c.footprint();
    const float cruise = std::max(c.cruiseKmh > 0 ? c.cruiseKmh : loop->cruiseKmh, 1.0f) / 3.6f;
    // Far enough to see through a junction it is about to claim (which way it leaves it).
    const float look = std::clamp(c.v_ * c.v_ / (2 * kCarDecel) + 16, 16.0f, 60.0f);
    std::vector<Vec3>& ahead = ahead_;
    ahead.clear();
    size_t segment = 0;
    for (float d = 0; d <= look; d += kSpacing)
        ahead.push_back(loop->at(c.s_ + me.halfLength + d, segment));
    float gap = free(&c, me, true, ahead, kSpacing, c.v_);

    // Slower round bends, and slowing in time for them.
    float target = std::min(cruise, loop->bendLimit(c.s_));
    target = std::min(target, std::sqrt(2 * kCarDecel * std::max(0.0f, gap - kCarGap)));
    const float step = float(dt);
    float v = c.v_ < target ? std::min(target, c.v_ + kCarAccel * step)
                            : std::max(target, c.v_ - kHardDecel * step);
    // Never into what is ahead: the move stops short of it, whatever the speed said.
    float move = std::min(v * step, std::max(0.0f, gap - 1.0f));
    c.v_ = step > 0 ? move / step : 0;
    c.s_ = std::fmod(c.s_ + move, total);
    c.travelled_ += move;
    // A positive turn about x rolls the wheel's top forwards.
    c.roll_ = std::fmod(c.roll_ + move / std::max(c.wheelRadius, 0.05f) * kDeg, 360.0f);
    if (move > 0) place();
    int braking = (target < c.v_ + 0.05f && c.v_ < cruise - 0.5f) || c.v_ < 0.3f ? 1 : 0;
    if (braking != c.braking_) {
        c.braking_ = braking;
        for (int k = 0; k < c.brakeLights.size(); ++k)
            if (SceneObject* lamp = c.brakeLights.tryGet(k)) lamp->setActive(braking);
    }
}

void Traffic::updateHums() {
    if (hums_.empty()) return;
    const Vehicle* v = Vehicle::active(engine_);
    float nearest = 1e9f, share = 0;
    if (v) {
        Vec3 at = v->object().position();
        for (const TrafficCar* c : cars_) {
            float d = flatLength(flat(c->footprint().centre - at));
            if (d < nearest && c->loop_) {
                nearest = d;
                share = c->v_ * 3.6f /
                        std::max(c->cruiseKmh > 0 ? c->cruiseKmh : c->loop_->cruiseKmh, 1.0f);
            }
        }
    }
    for (TrafficHum* h : hums_) {
        auto* src = h->object().get<AudioSource>();
        if (!src) continue;
        // A car pulling away sounds higher than one creeping up to a light.
        float rate = 0.8f + 0.4f * std::clamp(share, 0.0f, 1.0f);
        if (std::abs(rate - src->pitch) > 0.02f) src->setPitch(rate);
        float want = h->loudness(nearest, share);
        if (std::abs(want - src->volume) > 0.01f || (want == 0 && src->volume != 0))
            src->setVolume(want);
    }
}

void Traffic::fixedStep(double dt) {
    if (cars_.empty() && lights_.empty()) {
        // No traffic here (a level without streets, or after a scene change): nobody is left
        // on the road from before, or the bus would wait behind the last scene's cars.
        users_.clear();
        return;
    }
    updateLights();
    gatherUsers();
    // In a fixed order, each seeing where the ones before it have moved to.
    for (size_t i = 0; i < cars_.size(); ++i) {
        TrafficCar& c = *cars_[i];
        moveCar(c, dt);
        users_[i].fp = c.footprint();
    }
    updateHums();
}

}  // namespace wf
