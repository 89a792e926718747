// Component declarations: lookups, labels and value text.
#include "platform/core/describe.h"

#include <cstdio>

#include "platform/core/log.h"

namespace wf {

// The base class is initialised before the members, so the message is built from component and
// field while they still hold their text; only then are they moved. With indexed true and index 2
// the message starts "missing content: Type.field[2]: ". Without it the index is left out of the
// text but still stored.
MissingContent::MissingContent(std::string component, std::string field, int index,
                               const std::string& reason, bool indexed)
    : std::runtime_error("missing content: " + component + "." + field +
                         (indexed ? "[" + std::to_string(index) + "]" : std::string()) + ": " +
                         reason),
      component_(std::move(component)),
      field_(std::move(field)),
      index_(index) {}

const char* fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "a boolean";
        case FieldKind::Int:
            return "an integer";
        case FieldKind::Float:
            return "a number";
        case FieldKind::String:
            return "a string";
        case FieldKind::Vec3:
            return "a vector [x, y, z]";
        case FieldKind::Color:
            return "a colour [r, g, b(, a)] or \"#rrggbb\"";
        case FieldKind::IntList:
            return "a list of integers";
        case FieldKind::FloatList:
            return "a list of numbers";
        case FieldKind::StringList:
            return "a list of strings";
        case FieldKind::ObjectRef:
            return "an object path or null";
        case FieldKind::ComponentRef:
            return "the path of an object with the component";
        case FieldKind::ObjectTable:
            return "a list of object paths";
        case FieldKind::ComponentTable:
            return "a list of paths of objects with the component";
        case FieldKind::Bindings:
            return "a list of \"/path:handler\" bindings";
    }
    return "?";
}

namespace {
std::string num(double v) {
    char buf[64];
    // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5" and 1000000 gives
    // "1e+06". The text is for reading and may not give back the exact value.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}
}  // namespace

std::string FieldRange::text() const {
    if (!loOpen && !hiOpen) return "from " + num(lo) + " to " + num(hi);
    if (loOpen && !hiOpen) return "above " + num(lo) + ", up to " + num(hi);
    if (loOpen && hiOpen) return "above " + num(lo) + " and below " + num(hi);
    // What remains is a closed lower and an open upper bound: 0 and 1 give "from 0 to below 1".
    return "from " + num(lo) + " to below " + num(hi);
}

// Reads only the member of v that belongs to kind, so the caller must pass the kind the value was
// filled for.
std::string fieldValueText(FieldKind kind, const FieldValue& v) {
    switch (kind) {
        case FieldKind::Bool:
            return v.b ? "true" : "false";
        case FieldKind::Int:
            return std::to_string(v.i);
        case FieldKind::Float:
            return num(v.f);
        case FieldKind::String:
            return quoted(v.s);
        case FieldKind::Vec3:
            return "[" + num(v.v.x) + ", " + num(v.v.y) + ", " + num(v.v.z) + "]";
        case FieldKind::Color:
            return "[" + num(v.c.r) + ", " + num(v.c.g) + ", " + num(v.c.b) + ", " + num(v.c.a) +
                   "]";
        case FieldKind::IntList: {
            std::string out = "[";
            for (size_t i = 0; i < v.ints.size(); ++i)
                out += (i ? ", " : "") + std::to_string(v.ints[i]);
            return out + "]";
        }
        case FieldKind::FloatList: {
            std::string out = "[";
            for (size_t i = 0; i < v.floats.size(); ++i) out += (i ? ", " : "") + num(v.floats[i]);
            return out + "]";
        }
        case FieldKind::StringList: {
            std::string out = "[";
            for (size_t i = 0; i < v.strings.size(); ++i)
                out += (i ? ", " : "") + quoted(v.strings[i]);
            return out + "]";
        }
        // References, tables and bindings end here. Their descriptors build their own text from
        // object paths and do not call this function.
        default:
            return "?";
    }
}

bool callBinding(const HandlerBinding& b, const char* from) {
    SceneObject* target = b.target.get();
    if (!target) {
        Log::error(std::string(from) + ": the target of '" + b.handler + "' is gone", "core");
        return false;
    }
    // Components are tried in order and the first that has the handler, itself or through a base
    // type, gets the call. Later ones with the same handler are not called.
    for (auto& c : target->components()) {
        if (const HandlerDesc* h = c->type().handler(b.handler)) {
            try {
                h->call(*c);
            } catch (const std::exception& ex) {
                Log::error(c->typeName() + "." + b.handler + " on " + target->path() +
                               " failed: " + ex.what(),
                           "core");
            }
            // True means the handler was found and called, even if it threw and was logged.
            // Leaving at once also means the loop does not go on over a component list the handler
            // may have changed.
            return true;
        }
    }
    Log::error(std::string(from) + ": " + target->path() + " has no handler '" + b.handler + "'",
               "core");
    return false;
}

// Searches from the type itself up through its bases, so a field declared again in a derived type
// hides the base's field of that name.
const FieldDesc* ComponentType::field(std::string_view n) const {
    for (const ComponentType* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const HandlerDesc* ComponentType::handler(std::string_view n) const {
    for (const ComponentType* t = this; t; t = t->base)
        for (auto& h : t->handlers)
            if (h.name == n) return &h;
    return nullptr;
}

// Compares addresses, not names. This works because typeOf<T>() returns one static descriptor per
// type, so descriptors must not be copied for this test.
bool ComponentType::isA(const ComponentType& other) const {
    for (const ComponentType* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

std::unique_ptr<Component> ComponentType::make() const {
    // Abstract types have no create function and give null, so callers must check the result.
    if (!create) return nullptr;
    auto c = create();
    for (const ComponentType* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.label) f.label(*c, name.c_str(), f.name.c_str());
    return c;
}

ComponentRegistry& ComponentRegistry::instance() {
    // Built on first use, so types can be registered during static initialisation whatever the
    // order of the source files.
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::add(const ComponentType& type) {
    // Stores a pointer, so the type must live as long as the registry is used. Registering a type
    // twice changes nothing; a different type with the same name replaces the earlier one.
    types_[type.name] = &type;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    // The map's std::less<> comparator allows the lookup by string_view without building a
    // std::string.
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::all() const {
    std::vector<const ComponentType*> out;
    // The map is sorted, so the result is in name order, whatever the order of registration.
    for (auto& [n, t] : types_) out.push_back(t);
    return out;
}

}  // namespace wf
