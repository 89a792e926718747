// ScriptRunner: the target syntax, object paths and Component.field, resolved in the live scene.
#include "app/script_args.h"
#include "app/script_runner.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace wf {

namespace {

// "[N]": the N-th live child; -1 for any other path step.
int childIndex(std::string_view part) {
    long long n;
    // The shortest index is "[0]", so the size is tested first, which also keeps front() and
    // back() off an empty step. "[2]" gives 2, while "[x]" gives -1 and is then looked up as a
    // name.
    if (part.size() < 3 || part.front() != '[' || part.back() != ']' ||
        !toInt(std::string(part.substr(1, part.size() - 2)), n) || n < 0 || n > INT32_MAX)
        return -1;
    return int(n);
}

// "field[3]": the index taken off `field` (-1 without one); false when it is not a whole number
// from 0 up.
bool takeIndex(std::string& field, int& index) {
    // For "list[12]" the bracket is at 4 and the size is 8, so 8 - 4 - 2 = 2 characters from
    // position 5 are read: 12. `field` is cut to "list" only after the number has passed; on
    // failure it keeps its bracket.
    index = -1;
    auto br = field.find('[');
    if (br == std::string::npos) return true;
    long long n;
    if (field.back() != ']' || !toInt(field.substr(br + 1, field.size() - br - 2), n) || n < 0 ||
        n > INT32_MAX)
        return false;
    index = int(n);
    field = field.substr(0, br);
    return true;
}

// An index past the end gives null and is not retried as a name. Among objects that share a name,
// the first in order is taken.
SceneObject* stepInto(const std::vector<SceneObject*>& live, std::string_view part) {
    if (int i = childIndex(part); i >= 0) return i < int(live.size()) ? live[size_t(i)] : nullptr;
    for (SceneObject* c : live)
        if (c->name() == part) return c;
    return nullptr;
}

// Destroyed children can still be in the list; leaving them out makes "[N]" count just the live
// ones.
std::vector<SceneObject*> liveChildren(const SceneObject& o) {
    std::vector<SceneObject*> out;
    for (auto& c : o.children())
        if (!c->destroyed()) out.push_back(c.get());
    return out;
}

// Walks "A/[2]/B" below `from`; nullptr with `error` naming the step that is missing.
SceneObject* walk(SceneObject* from, std::string_view rest, std::string& error) {
    while (from && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty steps are skipped, so a doubled or trailing slash does no harm: "A//B" walks like
        // "A/B".
        if (part.empty()) continue;
        auto live = liveChildren(*from);
        SceneObject* next = stepInto(live, part);
        if (!next) {
            // A missing index reports how many live children there are, a missing name reports the
            // name.
            error = from->path() + (childIndex(part) >= 0
                                        ? " has " + std::to_string(live.size()) + " children, no " +
                                              std::string(part)
                                        : " has no child '" + std::string(part) + "'");
            return nullptr;
        }
        from = next;
    }
    return from;
}

}  // namespace

// A leading slash means an object path; anything else must start with Component.field, optionally
// followed by a path below the object it holds. Null comes back with `error` set.
SceneObject* ScriptRunner::resolve(const std::string& target, std::string& error) {
    if (target.starts_with("/")) {
        // A path without indexes is given to the engine's own lookup first. If that finds nothing,
        // or there is a bracket, the path is walked step by step, which also tells where it broke
        // off.
        if (target.find('[') == std::string::npos)
            if (SceneObject* o = engine_.find(target)) return o;
        std::string_view rest(target);
        rest.remove_prefix(1);
        size_t slash = rest.find('/');
        std::string_view root = rest.substr(0, slash);
        std::string why;
        SceneObject* o = stepInto(engine_.roots(), root);
        if (!o)
            why = "no root object '" + std::string(root) + "'";
        else if (slash != std::string_view::npos)
            o = walk(o, rest.substr(slash + 1), why);
        if (!o) error = "no object at " + target + " (" + why + ")";
        return o;
    }
    // "Component.field[3]/Child/[0]": the field's object, then the path below it.
    size_t slash = target.find('/');
    // The dot is searched for in the part before the first slash, so object names further down may
    // contain dots.
    std::string head = target.substr(0, slash);
    size_t dot = head.find('.');
    if (dot == std::string::npos || dot == 0) {
        error = "'" + target + "' is neither an object path nor Component.field";
        return nullptr;
    }
    std::string comp = head.substr(0, dot);
    std::string field = head.substr(dot + 1);
    int index;
    if (!takeIndex(field, index)) {
        error = "bad index in '" + target + "'";
        return nullptr;
    }
    Component* c = findLive(comp);
    if (!c) {
        error = "no live " + comp + " component";
        return nullptr;
    }
    const FieldDesc* f = c->type().field(field);
    if (!f) {
        error = comp + " has no field '" + field + "'";
        return nullptr;
    }
    if (!f->isReference()) {
        error = comp + "." + field + " does not hold an object";
        return nullptr;
    }
    // A table needs an index and a single reference must not have one; either mismatch is refused
    // here, before objectAt is called.
    if (f->isTable() != (index >= 0)) {
        error = f->isTable() ? comp + "." + field + " is a table: give an index"
                             : comp + "." + field + " is not a table";
        return nullptr;
    }
    SceneObject* o = nullptr;
    // objectAt can throw, for instance on an empty reference. The exception's text becomes the
    // script error, and `o` stays null.
    try {
        o = f->objectAt(*c, index);
        if (!o) error = head + " holds nothing";
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    // Skipped when the field gave no object, so the error set above is kept.
    if (o && slash != std::string::npos) {
        std::string why;
        o = walk(o, std::string_view(target).substr(slash + 1), why);
        if (!o) error = "no object at " + target + " (" + why + ")";
    }
    return o;
}

// "/Bus/Door:Rigidbody.mass" splits at the last colon into the target "/Bus/Door" and the name
// "Rigidbody.mass". `out` may be partly filled on failure, so use it only after true. Whether an
// index suits the field is left to the caller.
bool ScriptRunner::resolveField(const std::string& spec, FieldTarget& out, std::string& error) {
    // "TARGET:Component.field" picks the component on that object; object names hold no ':'
    // that a binding could use either.
    size_t colon = spec.rfind(':');
    std::string name = colon == std::string::npos ? spec : spec.substr(colon + 1);
    size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        error = "wants Component.field or TARGET:Component.field, not '" + spec + "'";
        return false;
    }
    std::string comp = name.substr(0, dot), field = name.substr(dot + 1);
    if (!takeIndex(field, out.index)) {
        error = "bad index in '" + spec + "'";
        return false;
    }
    if (colon != std::string::npos) {
        SceneObject* o = resolve(spec.substr(0, colon), error);
        if (!o) return false;
        out.component = o->getByTypeName(comp);
        if (!out.component) {
            error = o->path() + " has no " + comp;
            return false;
        }
    } else {
        out.component = findLive(comp);
        if (!out.component) {
            error = "no live " + comp + " component";
            return false;
        }
    }
    out.field = out.component->type().field(field);
    if (!out.field) {
        error = comp + " has no field '" + field + "'";
        return false;
    }
    return true;
}

}  // namespace wf
