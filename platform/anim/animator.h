// Animator: named parameters driving a small state machine of keyframe clips.
//
// Parameters are bool, int, float or trigger, made on first use (a missing one reads as false,
// 0). Each state plays one clip (the AnimTracks with that clip name on this object; a state with
// no tracks just holds the pose). Once per frame, before the clip advances, the transitions are
// tried in order and the first that holds switches state (the new clip starts at time 0, at
// once, without blending):
//     "Closed -> Open: DoorOpen"          from a state, when the bool or trigger is set
//     "* -> Walk: AnimationPar == 1"      from any other state; ==, !=, <, >, <=, >= on numbers
//     "Open -> Closed: !DoorOpen && end"  conditions joined by &&; "end": the clip has finished
//     "Wipe -> Wipe: wiper && end"        a state may restart itself when named explicitly
// A trigger that let a transition through is consumed. Clips named in loops repeat; others
// hold their last frame. Time is game time, times speed.
#pragma once

#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_track.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class AnimTrack;

class Animator : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Animator";

    std::string defaultState;
    std::vector<std::string> transitions;
    std::vector<std::string> loops;  // clip names that repeat
    float speed = 1;

    static void describe(Describe<Animator>& d);

    // --- parameters ---
    void setBool(std::string_view name, bool v);
    void setInt(std::string_view name, int v);
    void setFloat(std::string_view name, float v);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getBool(std::string_view name) const;
    int getInt(std::string_view name) const;
    float getFloat(std::string_view name) const;
    bool triggerSet(std::string_view name) const;  // set and not yet consumed

    // --- state ---
    const std::string& state() const { return state_; }
    float stateTime() const { return time_; }
    bool clipFinished() const;
    void play(std::string_view state);  // jumps to a state now

    void update() override;

  private:
    struct Condition {
        std::string param;  // empty for "end"
        enum Op { True, False, Eq, Ne, Lt, Gt, Le, Ge, End } op = True;
        float value = 0;
    };
    struct Transition {
        std::string from, to;
        std::vector<Condition> when;
    };
    struct Bound {
        const AnimTrack* track = nullptr;
        SceneObject* target = nullptr;
        // The track as last read, its length and its last sample: a clip holding its last key
        // (a shut door, a lowered gate) is set again each frame without working it out again.
        std::vector<float> keys;
        std::string property;
        float length = 0;
        float at = std::numeric_limits<float>::quiet_NaN();
        AnimTrack::Sample sample;
    };
    void parse();
    void bind();
    bool holds(const Transition& t) const;
    void applyClip();
    float clipLength() const;
    bool looping() const;

    std::map<std::string, float, std::less<>> params_;
    std::map<std::string, bool, std::less<>> triggers_;
    std::vector<Transition> parsed_;
    std::vector<Bound> bound_;  // tracks of the current clip
    std::string state_;
    float time_ = 0;
    std::vector<std::string> parsedFrom_;
};

}  // namespace wf
