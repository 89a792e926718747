// ScriptRunner: lines that set state (fields, saved keys, time scale, memory, a body's place)
// and the checks of what a player sees and hears (fields, animations, sprites, sounds, controls,
// log lines).
#include <cmath>
#include <optional>

#include "app/script_args.h"
#include "app/script_runner.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/pref_store.h"
#include "platform/ui/ui.h"

namespace wf {

namespace {

// Numbers as a check compares them: floats come back from float fields, so allow their rounding.
bool near(double have, double want) {
    // The tolerance is 1e-4 up to a size of 1 and grows with `want` beyond that: 0.5 allows 0.0001
    // either way, 1000 allows 0.1. The floor of 1 keeps a check against 0 from demanding an exact
    // match.
    return std::abs(have - want) <= 1e-4 * std::max(1.0, std::abs(want));
}

// `kind` picks the member that is read, so both values must have been filled for that same kind.
// Whole numbers, bools and text compare exactly; floats, also inside vectors, colors and float
// lists, go through near().
bool sameValue(FieldKind kind, const FieldValue& a, const FieldValue& b) {
    auto list = [](const auto& x, const auto& y, auto eq) {
        // Sizes are compared first, which also keeps the index below valid for both lists.
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!eq(x[i], y[i])) return false;
        return true;
    };
    switch (kind) {
        case FieldKind::Bool:
            return a.b == b.b;
        case FieldKind::Int:
            return a.i == b.i;
        case FieldKind::Float:
            return near(a.f, b.f);
        case FieldKind::String:
            return a.s == b.s;
        case FieldKind::Vec3:
            return near(a.v.x, b.v.x) && near(a.v.y, b.v.y) && near(a.v.z, b.v.z);
        case FieldKind::Color:
            return near(a.c.r, b.c.r) && near(a.c.g, b.c.g) && near(a.c.b, b.c.b) &&
                   near(a.c.a, b.c.a);
        case FieldKind::IntList:
            return a.ints == b.ints;
        case FieldKind::FloatList:
            return list(a.floats, b.floats, [](double x, double y) { return near(x, y); });
        case FieldKind::StringList:
            return a.strings == b.strings;
        default:
            // Kinds without a case here never count as equal. References don't need one, because
            // expectField settles them before it gets this far.
            return false;
    }
}

// The element `index` of a list value, as a value of the element's kind.
bool listElement(FieldKind& kind, FieldValue& v, int index, std::string& error) {
    // True when `index` is inside the list, despite the name. The index must already be 0 or more;
    // with 3 entries, index 2 passes and index 3 gives "the list has 3 entries".
    auto out = [&](size_t n) {
        if (index < int(n)) return true;
        error = "the list has " + std::to_string(n) + " entries";
        return false;
    };
    // The element is built apart from `v`, since `v` still holds the list it is read from. On
    // success both `kind` and `v` are replaced, so the caller goes on as if the field were a
    // single value; on failure both stay as they were.
    FieldValue e;
    switch (kind) {
        case FieldKind::IntList:
            if (!out(v.ints.size())) return false;
            e.i = v.ints[size_t(index)];
            kind = FieldKind::Int;
            break;
        case FieldKind::FloatList:
            if (!out(v.floats.size())) return false;
            e.f = v.floats[size_t(index)];
            kind = FieldKind::Float;
            break;
        case FieldKind::StringList:
            if (!out(v.strings.size())) return false;
            e.s = v.strings[size_t(index)];
            kind = FieldKind::String;
            break;
        default:
            error = "an index needs a list field";
            return false;
    }
    v = std::move(e);
    return true;
}

// The component of type T on the target's object, else the first below it.
template <class T>
T* onTarget(ScriptRunner& r, const std::string& target, std::string& error) {
    // A component on the object itself wins over one below it. On failure `error` is set either by
    // resolve() or by the missing-component text, so callers can return it as it is.
    SceneObject* o = r.resolve(target, error);
    if (!o) return nullptr;
    T* c = o->get<T>();
    if (!c) c = o->getInChildren<T>();
    if (!c) error = o->path() + " has no " + T::kTypeName;
    return c;
}

// Picks the type in three steps: the one named in the script, else the one the key already has,
// else a guess from the value. The value must then fit that type, or nothing is stored.
std::string setPref(PrefStore& prefs, const std::string& key, const std::string& value,
                    const std::string& typeName) {
    std::optional<PrefType> type;
    if (typeName == "int")
        type = PrefType::Int;
    else if (typeName == "float")
        type = PrefType::Float;
    else if (typeName == "string")
        type = PrefType::String;
    else if (!typeName.empty())
        return "wants int, float or string, not '" + typeName + "'";
    long long i;
    double f;
    // Without a type a key keeps the one it has; a new key takes what its value looks like.
    if (!type) type = prefs.typeOf(key);
    // Int is tried before float because a whole number reads as a float as well. Text that is
    // neither, such as "hello", becomes a string.
    if (!type)
        type = toInt(value, i)      ? PrefType::Int
               : toDouble(value, f) ? PrefType::Float
                                    : PrefType::String;
    switch (*type) {
        case PrefType::Int:
            // The value is parsed again because the type may not have come from the guess, in
            // which case `i` was never filled. The range check comes before the cast to int:
            // 3000000000 is refused, not wrapped, even for a new key.
            if (!toInt(value, i) || i < INT32_MIN || i > INT32_MAX)
                return "pref '" + key + "' is an int; '" + value + "' is not";
            prefs.setInt(key, int(i));
            break;
        case PrefType::Float:
            // The limit lies just under the largest finite float, so the cast below can't overflow
            // to infinity.
            if (!toDouble(value, f) || std::abs(f) > 3.4e38)
                return "pref '" + key + "' is a float; '" + value + "' is not";
            prefs.setFloat(key, float(f));
            break;
        case PrefType::String:
            prefs.setString(key, value);
            break;
    }
    return "";
}

// `set Component.field VALUE`: VALUE as a scene file holds it; a reference takes a TARGET or
// null.
std::string setField(ScriptRunner& r, const std::string& spec, const std::string& text) {
    // The field is written in the last step, after the target, type and value checks, so a line
    // that fails leaves it untouched.
    ScriptRunner::FieldTarget t;
    std::string err;
    if (!r.resolveField(spec, t, err)) return err;
    const FieldDesc& f = *t.field;
    if (t.index >= 0 || f.isTable())
        return spec + " is a list: set replaces single values and references only";
    FieldValue v;
    if (f.isReference()) {
        // Stays null for the text "null", which is how a script clears a reference.
        SceneObject* o = nullptr;
        if (text != "null") {
            o = r.resolve(text, err);
            if (!o) return err;
            // Where the field asks for a component type, the object must carry that type or one
            // derived from it. Without this check the field would be given an object that lacks
            // the component it refers to.
            if (const ComponentType* want = f.refType()) {
                bool has = false;
                for (auto& c : o->components()) has = has || c->type().isA(*want);
                if (!has) return o->path() + " has no " + want->name;
            }
        }
        // A reference travels as exactly one entry in `objects`, and that entry may be null.
        v.objects.push_back(o);
    } else if (!parseFieldText(f, text, v, err)) {
        return err;
    }
    f.set(*t.component, v);
    return "";
}

// Takes one of three ways: a whole table of references is compared as text, a single reference by
// object identity, and any other field by value with sameValue().
std::string expectField(ScriptRunner& r, const std::string& spec, const std::string& text) {
    ScriptRunner::FieldTarget t;
    std::string err;
    if (!r.resolveField(spec, t, err)) return err;
    const FieldDesc& f = *t.field;
    if (f.isReference()) {
        if (f.isTable() && t.index < 0) {
            // Without an index the table is compared in its text form, so the script has to write
            // it exactly as FieldDesc::text does.
            std::string have = f.text(*t.component);
            return have == text ? "" : spec + " is " + have;
        }
        SceneObject* have = nullptr;
        try {
            have = f.objectAt(*t.component, t.index);
        } catch (const MissingContent&) {
            // An empty reference reads as nothing; a table index past the end is an error.
            if (f.isTable()) throw;
        }
        SceneObject* want = nullptr;
        if (text != "null" && !(want = r.resolve(text, err))) return err;
        // The same object must be held; another object with the same name or path doesn't match.
        // Two nulls do, so "null" checks for an empty reference.
        if (have == want) return "";
        return spec + " holds " + (have ? have->path() : "nothing");
    }
    // A copy, because listElement changes it when an index is given: for entry 1 of an int list,
    // kind goes from IntList to Int and `have` becomes that one number.
    FieldKind kind = f.kind;
    FieldValue have = f.get(*t.component);
    if (t.index >= 0 && !listElement(kind, have, t.index, err)) return spec + ": " + err;
    // The expected text has to be parsed as the element's kind, not the list's. The descriptor is
    // copied so that the component type's own one keeps its kind.
    FieldDesc element = f;
    element.kind = kind;
    FieldValue want;
    if (!parseFieldText(element, text, want, err)) return err;
    if (sameValue(kind, have, want)) return "";
    return spec + " is " + fieldValueText(kind, have);
}

}  // namespace

// Registers `set`, `place` and the `expect` checks of state. Handlers return the error text, empty
// on success. Bounds passed to addSubcommand leave out both leading words, so a check's own
// arguments start at args[2].
void ScriptRunner::addStateCommands() {
    // The four words pref, nopref, timescale and memory are tried first and anything else is taken
    // as a field. They can't hide one, since resolveField demands a dot in the name.
    addCommand("set", 2, 4, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        const std::string& what = l.args[1];
        // Counts without the command word: "set pref KEY VALUE" gives 3, and a type at the end
        // makes it 4. The bounds passed to `wants` count the same way.
        size_t n = l.args.size() - 1;
        auto wants = [&](size_t lo, size_t hi, const char* form) -> std::string {
            return n < lo || n > hi ? std::string("wants ") + form : "";
        };
        if (what == "pref") {
            if (auto w = wants(3, 4, "pref KEY VALUE [int|float|string]"); !w.empty()) return w;
            return setPref(r.engine().prefs(), l.args[2], l.args[3], n == 4 ? l.args[4] : "");
        }
        if (what == "nopref") {
            if (auto w = wants(2, 2, "nopref KEY"); !w.empty()) return w;
            r.engine().prefs().deleteKey(l.args[2]);
            return "";
        }
        if (what == "timescale") {
            if (auto w = wants(2, 2, "timescale SCALE"); !w.empty()) return w;
            double s;
            if (!toDouble(l.args[2], s) || s < 0 || s > 100)
                return "wants a time scale from 0 to 100";
            r.engine().clock().setTimeScale(s);
            return "";
        }
        if (what == "memory") {
            if (auto w = wants(2, 2, "memory MB"); !w.empty()) return w;
            long long mb;
            // The upper limit of 16777216 keeps the cast to int below within range.
            if (!toInt(l.args[2], mb) || mb < 1 || mb > (1 << 24))
                return "wants the memory size in MB, from 1 to " + std::to_string(1 << 24);
            r.engine().device().setSystemMemoryMB(int(mb));
            return "";
        }
        if (auto w = wants(2, 2, "Component.field VALUE"); !w.empty()) return w;
        return setField(r, what, l.args[2]);
    });

    addCommand("place", 3, 8, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        const char* usage = "wants TARGET at OBJECT [X Y Z [YAW [PITCH]]]";
        // OBJECT may stand alone or with a full X Y Z. Sizes 5 and 6 mean one or two coordinates,
        // which leave the offset incomplete.
        if (l.args[2] != "at" || l.args.size() == 5 || l.args.size() == 6) return usage;
        std::string err;
        SceneObject* o = r.resolve(l.args[1], err);
        if (!o) return err;
        SceneObject* at = r.resolve(l.args[3], err);
        if (!at) return err;
        // The offset is in OBJECT's frame, the turn about its own axes: a camera set beside a
        // bus's door or wheel keeps looking at it.
        double v[5] = {0, 0, 0, 0, 0};
        // args[4] to args[8] fill X, Y, Z, YAW and PITCH in that order, and those left out stay 0.
        // The limit of 8 arguments keeps the index inside `v`.
        for (size_t i = 4; i < l.args.size(); ++i)
            if (!toDouble(l.args[i], v[i - 4]) || std::abs(v[i - 4]) > 1e6) return usage;
        // Pitch is the first angle and yaw the second, the reverse of the order on the script
        // line; roll is always 0.
        Quat turn = Quat::euler({float(v[4]), float(v[3]), 0});
        // A body between steps follows its object; it arrives at rest, as if parked there.
        o->setPosition(at->position() +
                       at->rotation() * Vec3{float(v[0]), float(v[1]), float(v[2])});
        o->setRotation(at->rotation() * turn);
        // Clearing both velocities stops a moving body from carrying its old motion away from the
        // new place. Objects without a body of their own are just moved.
        if (auto* body = o->get<Rigidbody>()) {
            body->setVelocity({});
            body->setAngularVelocity({});
        }
        return "";
    });

    addSubcommand("expect", "field", 2, 2, [](ScriptRunner& r, const ScriptLine& l) {
        return expectField(r, l.args[2], l.args[3]);
    });
    addSubcommand("expect", "anim", 3, 3, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        std::string err;
        Animator* a = onTarget<Animator>(r, l.args[2], err);
        if (!a) return err;
        const std::string& p = l.args[3];
        const std::string& want = l.args[4];
        if (want == "true" || want == "false") {
            // A parameter counts as true when its bool is on or its trigger is set, so expecting
            // "false" needs both to be off.
            bool have = a->getBool(p) || a->triggerSet(p);
            if (have == (want == "true")) return "";
            return "parameter " + p + " of " + a->object().path() + " is " +
                   (have ? "true" : "false");
        }
        double w;
        if (!toDouble(want, w)) return "wants true, false or a number, not '" + want + "'";
        if (near(a->getFloat(p), w)) return "";
        return "parameter " + p + " of " + a->object().path() + " is " + numberText(a->getFloat(p));
    });
    addSubcommand(
        "expect", "animstate", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
            std::string err;
            Animator* a = onTarget<Animator>(r, l.args[2], err);
            if (!a) return err;
            if (a->state() == l.args[3]) return "";
            return "the animator of " + a->object().path() + " is in state '" + a->state() + "'";
        });
    addSubcommand(
        "expect", "sprite", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
            std::string err;
            Image* img = onTarget<Image>(r, l.args[2], err);
            if (!img) return err;
            if (img->sprite == l.args[3]) return "";
            return "the sprite of " + img->object().path() + " is \"" + img->sprite + "\"";
        });
    addSubcommand("expect", "sound", 2, 3, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        const std::string& want = l.args[3];
        // Checked before the object is looked up, so a misspelled state gives the usage text and
        // not a mismatch.
        if (want != "playing" && want != "paused" && want != "stopped")
            return "wants playing, paused or stopped";
        std::string err;
        SceneObject* o = r.resolve(l.args[2], err);
        if (!o) return err;
        Audio& audio = Audio::of(r.engine());
        // What a player hears: all sound held is paused, and the volume is after the master's.
        const AudioSource* heard = nullptr;
        bool anyPaused = false, any = false;
        // Looks at the object's own components and not below it, unlike the animator and sprite
        // checks. An object may have several sources; the first one playing is taken as the one
        // heard.
        for (auto& c : o->components()) {
            auto* s = dynamic_cast<const AudioSource*>(c.get());
            if (!s) continue;
            any = true;
            if (s->isPlaying() && !heard) heard = s;
            anyPaused = anyPaused || s->isPaused();
        }
        if (!any) return o->path() + " has no AudioSource";
        // A playing source outranks a paused one: with one of each the answer is "playing", or
        // "paused" while all audio is held. With none playing, a single paused source is enough
        // for "paused".
        std::string have =
            heard ? (audio.paused() ? "paused" : "playing") : (anyPaused ? "paused" : "stopped");
        if (have != want) return o->path() + " is " + have;
        if (l.args.size() > 4) {
            double w;
            if (!toDouble(l.args[4], w) || w < 0 || w > 1) return "wants a volume from 0 to 1";
            // No source was playing, so there is none to measure. While all audio is held `heard`
            // is still set, and a volume can be checked along with "paused".
            if (!heard) return "a volume is checked on a playing sound";
            double v = audio.effectiveVolume(*heard);
            // An absolute tolerance: for 0.5 wanted, 0.504 passes and 0.51 fails. The message
            // lists the factors to show which one is off.
            if (std::abs(v - w) > 0.005)
                return o->path() + " plays at volume " + numberText(v) + " (" +
                       numberText(heard->volume) + " times its " +
                       audioChannelName(heard->mixChannel()) + " volume " +
                       numberText(audio.channelVolume(heard->mixChannel())) +
                       " times the master volume " + numberText(audio.masterVolume()) + ")";
        }
        return "";
    });
    // Both words share one handler, which reads the word used from args[1].
    for (const char* what : {"interactable", "noninteractable"}) {
        addSubcommand("expect", what, 1, 1,
                      [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                          std::string err;
                          SceneObject* o = r.resolve(l.args[2], err);
                          if (!o) return err;
                          auto* s = o->get<Selectable>();
                          if (!s) return o->path() + " has no control";
                          // The control must have its own flag on and be enabled as well; either
                          // one being off makes it "noninteractable".
                          bool have = s->interactable && s->enabled();
                          if (have == (l.args[1] == "interactable")) return "";
                          return o->path() + (have ? " is interactable" : " is not interactable");
                      });
    }
    addSubcommand("expect", "timescale", 1, 1,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      double w;
                      if (!toDouble(l.args[2], w)) return "wants a number";
                      double have = r.engine().clock().timeScale();
                      return near(have, w) ? "" : "the time scale is " + numberText(have);
                  });
    addSubcommand("expect", "nolog", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        // Stops at the first line that contains the text anywhere, matching case.
        for (const LogLine& line : r.log().lines())
            if (line.text.find(l.args[2]) != std::string::npos)
                return "a log line says \"" + line.text + "\"";
        return "";
    });
    addSubcommand("expect", "logcount", 2, 2,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      long long want;
                      if (!toInt(l.args[3], want) || want < 0) return "wants a count >= 0";
                      long long have = 0;
                      // Counts lines, not occurrences: a line holding the text twice adds 1. A
                      // count of 0 checks the same as nolog.
                      for (const LogLine& line : r.log().lines())
                          if (line.text.find(l.args[2]) != std::string::npos) ++have;
                      if (have == want) return "";
                      return std::to_string(have) + " log lines contain \"" + l.args[2] + "\"";
                  });
}

}  // namespace wf
