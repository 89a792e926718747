// Traffic: ambient cars on loops along the streets, traffic lights and junctions, and the rules
// that every road user follows, the driven vehicle's autopilot included.
//
// The scene lays it out: a TrafficLoop object holds a closed lane (a polyline in world space,
// out along the streets, turning at junctions, and back in the other lanes) and its cars as
// children, each with a TrafficCar; TrafficLight objects stand at junctions, each governing the
// traffic that comes up to its stop line from one direction; a TrafficJunction marks the box
// where crossing lanes meet. Only the shown ones take part (a hidden level's traffic sleeps).
//
// One module moves every car once per physics step (kinematically: the object is set on its
// lane, no rigid body). The rules, the same for a car and for the autopilot:
//   - keep a gap to whatever stands in the lane ahead: another car, the driven vehicle (its
//     BoxCollider's footprint), and brake in time for it;
//   - stop at the stop line while the light is red, and at amber when there is room to;
//   - enter a junction only while no crossing road user holds it (holding it means being inside
//     or having claimed it on the way in); whoever has waited longest goes first. Cars going
//     straight on share it with those on the parallel lanes; anyone turning, and the driven
//     vehicle, only with those coming from and going the same ways;
//   - never move into a footprint: a car whose way is blocked waits where it is.
// The driven vehicle is a road user too when a player drives it: cars keep their gap to it and
// leave a junction to it while it is inside.
#pragma once

#include <map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/table.h"

namespace wf {

class Vehicle;

// A rectangle on the ground: where a road user is, for gaps and overlap checks.
struct Footprint {
    Vec3 centre;
    Vec3 forward{0, 0, 1};  // unit, flat
    float halfLength = 2, halfWidth = 1;
    // Whether the two rectangles overlap (separating axes, on the ground plane).
    bool overlaps(const Footprint& o) const;
    // Whether point p (on the ground) lies within the rectangle grown by `grow` on every side.
    bool contains(Vec3 p, float grow) const;
};

// A closed lane: the cars on it drive round and round.
class TrafficLoop : public Component {
  public:
    static constexpr const char* kTypeName = "TrafficLoop";
    std::vector<float> points;  // x0, y0, z0, x1, y1, z1, ... world space; the last joins the first
    float cruiseKmh = 30;       // on the straights; slower in bends
    static void describe(Describe<TrafficLoop>& d) {
        d.field("points", &TrafficLoop::points).field("cruiseKmh", &TrafficLoop::cruiseKmh);
    }

    float length() const;
    // Where the lane is s metres from its first point (wrapping round), and its direction there.
    Vec3 at(float s) const;
    Vec3 direction(float s) const;
    // The same, for points taken one after another along the lane: `segment` carries the last
    // one's segment over (start it at 0), so the next is found without a search.
    Vec3 at(float s, size_t& segment) const;
    Vec3 direction(float s, size_t& ahead, size_t& behind) const;
    // The fastest a car may drive s metres along (m/s): what its bends allow, a tight one
    // slower than a wide one, less for braking in time for the bends ahead.
    float bendLimit(float s) const;

  private:
    void build() const {
        if (pts_.size() != points.size() / 3 || start_.empty()) rebuild();
    }
    void rebuild() const;
    mutable std::vector<Vec3> pts_;
    mutable std::vector<float> start_;  // metres from the first point to each point
    mutable std::vector<float> limit_;  // bendLimit a metre apart from the first point
};

// One car on the TrafficLoop of its parent object. Its body lies along the lane from its rear
// axle to its front axle, so it swings round a bend as a car does; its wheels roll with the
// distance driven and the front ones steer into the bend ahead.
class TrafficCar : public Component {
  public:
    static constexpr const char* kTypeName = "TrafficCar";
    float start = 0;                 // metres along the loop where it begins
    float cruiseKmh = 0;             // 0: the loop's
    Vec3 size{1.8f, 1.5f, 4.5f};     // width, height, length: its footprint and collider
    Table<SceneObject> brakeLights;  // shown while it brakes or stands
    // Front left, front right, rear left, rear right: each turned about its own x axis as it
    // rolls (the front two also about y as they steer). Any may be left out.
    Table<SceneObject> wheels;
    float wheelRadius = 0.33f;  // metres
    float wheelbase = 2.8f;     // metres from the rear axle to the front one
    static void describe(Describe<TrafficCar>& d);

    float along() const { return s_; }
    float speedKmh() const { return v_ * 3.6f; }
    float travelled() const { return travelled_; }  // metres driven since it joined
    bool waiting() const { return v_ < 0.1f; }
    float wheelTurn() const { return roll_; }      // degrees the wheels have rolled, 0..360
    float steerDegrees() const { return steer_; }  // the front wheels; right positive
    Footprint footprint() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend class Traffic;
    TrafficLoop* loop_ = nullptr;
    float s_ = 0, v_ = 0, travelled_ = 0;
    float roll_ = 0, steer_ = 0;
    Vec3 pos_, fwd_{0, 0, 1};  // as last placed
    bool placed_ = false, warned_ = false;
    bool plainFrame_ = false;  // its parents sit at the world's origin, unturned (laid so)
    int braking_ = -1;         // brake lights as last shown: -1 not yet
};

// A light with the usual cycle: green, amber, red. Lights of phase 0 and phase 1 take turns,
// with a moment of red for all between (the junction empties).
class TrafficLight : public Component {
  public:
    static constexpr const char* kTypeName = "TrafficLight";
    enum class State { Green, Amber, Red };
    Vec3 stopLine;           // the middle of the governed lane at its stop line, world space
    Vec3 approach{0, 0, 1};  // the direction the governed traffic drives in
    float halfWidth = 2.5f;  // how far across the stop line reaches from its middle
    int phase = 0;           // 0 or 1
    float green = 12, amber = 3, clear = 2;  // seconds; clear: red for everyone
    float offset = 0;                        // seconds the whole cycle is shifted by
    Table<SceneObject> lamps;                // red, amber, green: shown while lit
    static void describe(Describe<TrafficLight>& d);

    float cycle() const { return 2 * (green + amber + clear); }
    State stateAt(double time) const;
    State state() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend class Traffic;
    int shown_ = -1;
};

// Where crossing lanes meet: the area a road user claims before it enters.
class TrafficJunction : public Component {
  public:
    static constexpr const char* kTypeName = "TrafficJunction";
    float radius = 6.5f;  // metres about the object's position
    static void describe(Describe<TrafficJunction>& d) {
        d.field("radius", &TrafficJunction::radius).range(0.5, 100);
    }
    void onEnable() override;
    void onDisable() override;
};

// The sound of the traffic near the driven vehicle: the looping AudioSource on the same object
// swells as the nearest car comes close (and with its speed) and fades out of range; its pitch
// rises with that car's speed.
class TrafficHum : public Component {
  public:
    static constexpr const char* kTypeName = "TrafficHum";
    float range = 35;      // metres at which it is gone
    float loudest = 0.5f;  // volume with a car driving right beside
    static void describe(Describe<TrafficHum>& d) {
        d.field("range", &TrafficHum::range).range(1, 1000);
        d.field("loudest", &TrafficHum::loudest).range(0, 1);
    }
    // The volume for the nearest car at `metres`, driving at `share` of its cruising speed.
    float loudness(float metres, float share) const;
    void onEnable() override;
    void onDisable() override;
};

class Traffic : public EngineModule {
  public:
    explicit Traffic(Engine& engine) : engine_(engine) {}
    static Traffic& of(Engine& engine);    // added on first use
    static Traffic* find(Engine& engine);  // null when nothing ever joined

    void fixedStep(double dt) override;

    // For the driven vehicle under the autopilot: metres of free road from its nose along
    // `ahead` (points on its path, `spacing` metres apart, the first at the nose) before it has
    // to stand: a road user in the way, a red light's stop line, a junction held by crossing
    // traffic. Claims the junctions it may enter. Large when nothing is in the way.
    float freeAhead(const Vehicle& v, const std::vector<Vec3>& ahead, float spacing, float speed);

    // The driven vehicle's footprint, from its BoxCollider (false when none is driven).
    static bool vehicleFootprint(const Vehicle& v, Footprint& out);

    const std::vector<TrafficCar*>& cars() const { return cars_; }
    const std::vector<TrafficLight*>& lights() const { return lights_; }

    static constexpr float kNone = 1e6f;  // "nothing in the way"

  private:
    friend class TrafficCar;
    friend class TrafficLight;
    friend class TrafficJunction;
    friend class TrafficHum;
    struct User {
        const void* id;
        Footprint fp;
        bool car;
    };
    // How a road user passes through a junction: the heading it comes in with and leaves with.
    struct Passage {
        Vec3 in, out;
        bool car = true;
    };
    struct Hold {
        std::map<const void*, Passage> holders;
        std::map<const void*, std::pair<double, Passage>> waiting;  // id -> since, passage
    };
    float free(const void* id, const Footprint& me, bool isCar, const std::vector<Vec3>& ahead,
               float spacing, float speed);
    void moveCar(TrafficCar& c, double dt);
    void gatherUsers();
    void updateLights();
    void updateHums();

    Engine& engine_;
    std::vector<TrafficCar*> cars_;
    std::vector<TrafficLight*> lights_;
    std::vector<TrafficJunction*> junctions_;
    std::vector<TrafficHum*> hums_;
    std::map<const TrafficJunction*, Hold> holds_;
    std::vector<User> users_;
    std::vector<Vec3> ahead_;  // a car's look-ahead points, kept for the next car's
    const void* vehicleId_ = nullptr;
};

}  // namespace wf
