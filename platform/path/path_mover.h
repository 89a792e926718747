// PathMover: walks its object along a pre-made path (a polyline in world space) at a speed.
//
// It moves only while the component is enabled (and its object shown), every frame by
// speed x frame time (game time), facing the direction of travel (turning about the vertical
// axis only, so figures stay upright). At the last point it stops and reports finished(); with
// loop it goes on from the first point again. Disabling it pauses it where it is; enabling it
// again continues from there. The first move starts at points[0] (startAtFirstPoint) or, when
// that is off, heads from wherever the object stands to points[0] first.
// The scene gives the points as one flat list of numbers, x, y, z for each point.
// With relativeToParent the points are in the parent object's space, taken into the world when
// the walk begins (a path that belongs to a moving stop or bus, fixed once the walk starts).
// With hideAtEnd the object hides itself at the last point (a passenger gone into the bus).
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class PathMover : public Behaviour {
  public:
    static constexpr const char* kTypeName = "PathMover";

    std::vector<float> points;  // x0, y0, z0, x1, y1, z1, ... world space
    float speed = 1.5f;         // units per second of game time
    bool loop = false;
    bool faceDirection = true;
    bool startAtFirstPoint = true;
    bool relativeToParent = false;
    bool hideAtEnd = false;

    static void describe(Describe<PathMover>& d);

    int pointCount() const { return int(points.size() / 3); }
    Vec3 point(int i) const;
    float length() const;      // along the polyline, first point to last
    float loopLength() const;  // once round a loop: the polyline and the closing edge
    bool finished() const { return finished_; }
    float travelled() const { return travelled_; }  // along the path since the first point
    int nextPoint() const { return next_; }
    // Back to the start of the path: the next move begins at points[0] again.
    void restart();

    void update() override;

  private:
    void face(Vec3 dir);
    void arrive();
    std::vector<Vec3> route_;  // the points in world space, from the walk's beginning
    Vec3 at_;                  // where the walk is, in the world (a parent-frame walk keeps it)
    bool begun_ = false;
    bool finished_ = false;
    int next_ = 0;
    float travelled_ = 0;
};

}  // namespace wf
