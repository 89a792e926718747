// Animator: parsing transitions, choosing the state each frame, sampling the clip.
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/anim/anim_track.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wf {

namespace {

// Turns transition text into lists of conditions and uses them each frame to choose the state
// whose keyframe tracks pose this object and those below it. An update parses the list again if it
// changed, enters the default state if there is none yet, and otherwise tests the transitions in
// order; when none holds, it advances the time and samples the clip. Each switch goes through
// play, which resets the time, binds the new tracks and applies them at once. Parameters and
// triggers live in separate maps.
std::string trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

float lookup(const std::map<std::string, float, std::less<>>& m, std::string_view name) {
    auto it = m.find(name);
    return it == m.end() ? 0 : it->second;
}

}  // namespace

void Animator::describe(Describe<Animator>& d) {
    d.field("defaultState", &Animator::defaultState)
        .field("transitions", &Animator::transitions)
        .field("loops", &Animator::loops)
        .field("speed", &Animator::speed);
}

void Animator::setBool(std::string_view name, bool v) {
    params_[std::string(name)] = v ? 1 : 0;
}
void Animator::setInt(std::string_view name, int v) {
    // All parameter kinds share one map of floats, so a bool set to true also satisfies a
    // comparison with 1, and very large whole numbers may be rounded.
    params_[std::string(name)] = float(v);
}
void Animator::setFloat(std::string_view name, float v) {
    params_[std::string(name)] = v;
}
void Animator::setTrigger(std::string_view name) {
    triggers_[std::string(name)] = true;
}
void Animator::resetTrigger(std::string_view name) {
    triggers_.erase(std::string(name));
}

bool Animator::getBool(std::string_view name) const {
    return lookup(params_, name) != 0;
}
int Animator::getInt(std::string_view name) const {
    // The fraction is cut off, so a float parameter of 2.9 reads as 2.
    return int(lookup(params_, name));
}
float Animator::getFloat(std::string_view name) const {
    return lookup(params_, name);
}
bool Animator::triggerSet(std::string_view name) const {
    return triggers_.find(name) != triggers_.end();
}

void Animator::parse() {
    // Remembering the source text keeps update from parsing, and logging bad lines, again until
    // the list changes.
    parsedFrom_ = transitions;
    parsed_.clear();
    for (const std::string& line : transitions) {
        auto bad = [&](const char* why) {
            Log::error("Animator on " + object().path() + ": transition \"" + line + "\" " + why +
                           "; it is ignored",
                       "anim");
        };
        size_t arrow = line.find("->");
        if (arrow == std::string::npos) {
            bad("has no '->'");
            continue;
        }
        size_t colon = line.find(':', arrow);
        Transition t;
        t.from = trim(std::string_view(line).substr(0, arrow));
        // In "Closed -> Open: DoorOpen" the arrow is at 7 and the colon at 14, so 5 characters
        // from 9 on are taken and trimmed to "Open".
        t.to = trim(std::string_view(line).substr(
            arrow + 2, colon == std::string::npos ? std::string::npos : colon - arrow - 2));
        if (t.from.empty() || t.to.empty()) {
            bad("names no state");
            continue;
        }
        bool ok = true;
        // Without a colon the transition waits for the clip to end. A colon with nothing after it
        // gives an empty condition, which is rejected.
        std::string rest = colon == std::string::npos ? "end" : line.substr(colon + 1);
        size_t pos = 0;
        while (ok && pos <= rest.size()) {
            size_t amp = rest.find("&&", pos);
            std::string part = trim(std::string_view(rest).substr(
                pos, amp == std::string::npos ? std::string::npos : amp - pos));
            // Going one past the size ends the loop. After a trailing "&&" pos equals the size, so
            // one more pass finds an empty part and rejects the line.
            pos = amp == std::string::npos ? rest.size() + 1 : amp + 2;
            if (part.empty()) {
                ok = false;
                break;
            }
            Condition c;
            // The two-character operators come first; otherwise "x <= 3" would match "<" and leave
            // "= 3", which is no number.
            static const std::pair<const char*, Condition::Op> ops[] = {
                {"==", Condition::Eq}, {"!=", Condition::Ne}, {"<=", Condition::Le},
                {">=", Condition::Ge}, {"<", Condition::Lt},  {">", Condition::Gt}};
            bool compared = false;
            for (auto& [text, op] : ops) {
                size_t at = part.find(text);
                if (at == std::string::npos) continue;
                c.param = trim(std::string_view(part).substr(0, at));
                std::string num =
                    trim(std::string_view(part).substr(at + std::string(text).size()));
                std::istringstream in(num);
                // The number must use up the whole text, so "1x" is refused as well as a missing
                // number.
                if (c.param.empty() || !(in >> c.value) || !in.eof()) ok = false;
                c.op = op;
                compared = true;
                break;
            }
            if (!compared) {
                if (part == "end") {
                    c.op = Condition::End;
                } else if (part[0] == '!') {
                    c.param = trim(std::string_view(part).substr(1));
                    c.op = Condition::False;
                } else {
                    c.param = part;
                }
                if (c.op != Condition::End && c.param.empty()) ok = false;
            }
            t.when.push_back(c);
        }
        if (!ok) {
            bad("has a condition that does not read as NAME, !NAME, NAME op NUMBER or end");
            continue;
        }
        parsed_.push_back(std::move(t));
    }
}

bool Animator::holds(const Transition& t) const {
    if (t.from != "*" && t.from != state_) return false;
    // Without this, a "*" transition whose conditions stay true would restart its own target state
    // every frame.
    if (t.from == "*" && t.to == state_) return false;
    for (const Condition& c : t.when) {
        float v = lookup(params_, c.param);
        // A trigger counts only for the plain and "!" forms; the numeric comparisons look at the
        // parameter value alone.
        bool trig = triggers_.count(c.param) > 0;
        bool ok = false;
        switch (c.op) {
            case Condition::True:
                ok = v != 0 || trig;
                break;
            case Condition::False:
                ok = v == 0 && !trig;
                break;
            case Condition::Eq:
                ok = v == c.value;
                break;
            case Condition::Ne:
                ok = v != c.value;
                break;
            case Condition::Lt:
                ok = v < c.value;
                break;
            case Condition::Gt:
                ok = v > c.value;
                break;
            case Condition::Le:
                ok = v <= c.value;
                break;
            case Condition::Ge:
                ok = v >= c.value;
                break;
            case Condition::End:
                ok = clipFinished();
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::bind() {
    // Tracks and target paths are looked up only here, so an object or track added during a clip
    // joins in at the next play.
    bound_.clear();
    for (auto& c : object().components()) {
        auto* t = dynamic_cast<const AnimTrack*>(c.get());
        if (!t || t->clip != state_) continue;
        SceneObject* target = &object();
        if (!t->target.empty()) {
            target = object().findPath(t->target);
            // A path that leads back to this object is refused too; an empty target is the way to
            // name it.
            if (!target || target == &object()) {
                Log::error("Animator on " + object().path() + ": clip '" + t->clip +
                               "' animates '" + t->target + "', which is not below it",
                           "anim");
                continue;
            }
        }
        if (t->kind() == AnimTrack::Property::Unknown) {
            Log::error("Animator on " + object().path() + ": clip '" + t->clip +
                           "' animates an unknown property '" + t->property + "'",
                       "anim");
            continue;
        }
        Bound& b = bound_.emplace_back();
        b.track = t;
        b.target = target;
    }
}

float Animator::clipLength() const {
    float len = 0;
    for (const Bound& b : bound_) len = std::max(len, b.track->length());
    return len;
}

bool Animator::looping() const {
    return std::find(loops.begin(), loops.end(), state_) != loops.end();
}

bool Animator::clipFinished() const {
    // A looping clip never finishes, so "end" never holds for it. A state without tracks has
    // length 0 and, unless it loops, is finished from the start.
    return !looping() && time_ >= clipLength();
}

void Animator::play(std::string_view s) {
    state_ = std::string(s);
    time_ = 0;
    bind();
    applyClip();
}

void Animator::applyClip() {
    float len = 0;
    for (Bound& b : bound_) {
        const AnimTrack& track = *b.track;
        // Comparing with the copies lets edits to a track's keys or property show while the clip
        // is playing, without sampling every track anew each frame.
        if (b.keys != track.keys || b.property != track.property) {
            b.keys = track.keys;
            b.property = track.property;
            b.length = track.length();
            // NaN equals nothing, not even itself, so the comparison below is sure to take a fresh
            // sample.
            b.at = std::numeric_limits<float>::quiet_NaN();
        }
        len = std::max(len, b.length);
    }
    // With a length of 2, a time of 2.5 shows 0.5 when looping and 2 otherwise. The longest track
    // sets the length for all, so shorter ones hold their last key until the loop restarts. The
    // test for len > 0 avoids fmod by zero, which would give NaN.
    float t = looping() && len > 0 ? std::fmod(time_, len) : std::min(time_, len);
    for (Bound& b : bound_) {
        if (!(b.at == t)) {
            b.sample = b.track->sample(t);
            b.at = t;
        }
        // Set on every call, even when the sample is unchanged, so the clip overrides what other
        // code did to the same property since.
        AnimTrack::put(*b.target, b.sample);
    }
}

void Animator::update() {
    if (transitions != parsedFrom_) parse();  // the list may be set after creation
    if (state_.empty() && !defaultState.empty()) {
        play(defaultState);  // like any switch: the first frame shows time 0
        return;
    }
    // These tests see the time reached in the previous frame, so a clip's last pose has been
    // applied before an "end" condition lets it go.
    for (const Transition& t : parsed_) {
        if (!holds(t)) continue;
        // Only the transition that is taken uses up its triggers. A bool of the same name lives in
        // the other map and stays set.
        for (const Condition& c : t.when)
            if (c.op == Condition::True) triggers_.erase(c.param);
        play(t.to);
        return;  // the new clip starts at 0 this frame
    }
    // The time is not wrapped here, so in a looping state stateTime keeps growing past the clip
    // length.
    time_ += float(engine().clock().deltaTime()) * speed;
    applyClip();
}

}  // namespace wf
