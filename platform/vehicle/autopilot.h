// Autopilot: drives the active vehicle along a DrivePath, for demos and scripted scenarios.
//
// DrivePath is the road to follow: a polyline of points in world space (the scene gives them
// as one flat list x, y, z, ...), with the speed to hold. The autopilot follows the first
// DrivePath whose object is shown (in a level file, the level being played).
//
// Each physics step while engaged: it finds where the vehicle is along the path (never going
// back to an earlier segment), steers towards a point a little further along (the look-ahead
// grows with speed), holds cruiseKmh on the straights, slows before bends, and brakes so that
// it comes to rest at the last point; there it holds the brake and reports arrived(). It drives
// in the forward gear and does not touch the engine switch. Disengaging leaves the vehicle with
// no input (coasting) for the player's controls to take over.
//
// A path may name slow points: distances along it with the speed to be down to there (a stop
// ahead); the autopilot brakes in time and holds that speed until a few metres past the point.
// Like a player, it drives only while the scene's driving controls (VehicleControls) are shown:
// while they are hidden (the bus held at a stop, the level over) it keeps the brake on, and it
// drives on from where the bus stands once they come back. A scene without driving controls
// is driven all the time.
// It keeps the road rules of Traffic (traffic.h) like every car: it stops behind a car standing
// in its lane, at red lights on its way, and before a junction that crossing traffic holds.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/table.h"

namespace wf {

class Vehicle;

class DrivePath : public Component {
  public:
    static constexpr const char* kTypeName = "DrivePath";
    std::vector<float> points;      // x0, y0, z0, x1, y1, z1, ... world space
    float cruiseKmh = 30;           // on the straights
    float bendKmh = 15;             // through a right-angle bend
    std::vector<float> slowPoints;  // metres along, km/h there; metres along, km/h; ...
    static void describe(Describe<DrivePath>& d) {
        d.field("points", &DrivePath::points).field("cruiseKmh", &DrivePath::cruiseKmh);
        d.field("bendKmh", &DrivePath::bendKmh).field("slowPoints", &DrivePath::slowPoints);
    }
    int pointCount() const { return int(points.size() / 3); }
    Vec3 point(int i) const;
    float length() const;

    // The first DrivePath on a shown object; null when none.
    static DrivePath* current(Engine& engine);
};

class Autopilot : public EngineModule {
  public:
    explicit Autopilot(Engine& engine) : engine_(engine) {}
    static Autopilot& of(Engine& engine);    // added on first use
    static Autopilot* find(Engine& engine);  // null when never used

    void engage();     // starts from wherever the vehicle is on the current path
    void disengage();  // lets go of the vehicle
    bool engaged() const { return engaged_; }
    // Resting at the end of the path.
    bool arrived() const { return arrived_; }
    // Waiting with the brake on while the driving controls are hidden.
    bool holding() const { return holding_; }
    // Metres along the path (where the vehicle is) and left to its end, as of the last step.
    float along() const { return along_; }
    float remaining() const { return remaining_; }

    void fixedStep(double dt) override;

  private:
    void drive(Vehicle& v, const DrivePath& path);
    Engine& engine_;
    bool engaged_ = false;
    bool arrived_ = false;
    bool controlsHidden();
    bool holding_ = false;
    Ref<DrivePath> path_;
    Ref<Behaviour> controls_;  // the scene's VehicleControls
    int segment_ = 0;
    float along_ = 0, remaining_ = 0;
};

}  // namespace wf
