// Component declarations: each component type states its fields and handlers once, in a static
// describe(Describe<T>&); the scene loader, the script runner, the inspector and tests all read it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/table.h"

namespace wf {

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec3,   // [x, y, z]
    Color,  // [r, g, b] or [r, g, b, a], 0..1, or "#rrggbb" / "#rrggbbaa"
    IntList,
    FloatList,
    StringList,
    ObjectRef,       // "/path" or null
    ComponentRef,    // "/path" of an object carrying a component of refType
    ObjectTable,     // ["/path", ...]
    ComponentTable,  // ["/path", ...]
    Bindings,        // ["/path:handler", ...]: handlers declared by a component on that object
};

// A button's (or slider's) call of a declared handler on a component of another object.
struct HandlerBinding {
    Ref<SceneObject> target;
    std::string handler;
};

// Calls the binding's handler on the first component of its target that declares it. Returns
// false (after one error line) when the target is gone or has no such handler; an exception
// escaping the handler is one error line too.
bool callBinding(const HandlerBinding& b, const char* from);

const char* fieldKindName(FieldKind kind);

// A value as the loader hands it to a field; only the member of the field's kind is used.
struct FieldValue {
    bool b = false;
    long long i = 0;
    double f = 0;
    std::string s;
    Vec3 v;
    Color c;
    std::vector<long long> ints;
    std::vector<double> floats;
    std::vector<std::string> strings;
    std::vector<SceneObject*> objects;  // resolved references, in order; null for a null entry
};

// The values a number field makes sense with; checked wherever a value comes in (scene files,
// script lines). Lists and vectors are checked number by number.
struct FieldRange {
    double lo, hi;
    bool loOpen = false, hiOpen = false;  // the bound itself is excluded
    bool holds(double v) const {
        return (loOpen ? v > lo : v >= lo) && (hiOpen ? v < hi : v <= hi);
    }
    std::string text() const;  // "from 0 to 1", "above 0, up to 1e+06", ...
};

struct FieldDesc {
    std::string name;
    FieldKind kind;
    std::optional<FieldRange> range;
    // For component references. A function, so a type may hold references to its own kind.
    const ComponentType& (*refTypeFn)() = nullptr;
    const ComponentType* refType() const { return refTypeFn ? &refTypeFn() : nullptr; }
    std::function<void(Component&, const FieldValue&)> set;
    std::function<std::string(const Component&)> text;  // for dumps and the inspector
    // For scalar and list fields: the current value, in the member of the field's kind.
    std::function<FieldValue(const Component&)> get;
    // For reference fields: the object held at index (-1 for a single reference). Throws
    // MissingContent as the game's own access would.
    std::function<SceneObject*(const Component&, int)> objectAt;
    // Names the Ref/Table for errors; both strings live in the static ComponentType.
    std::function<void(Component&, const char* typeName, const char* fieldName)> label;
    bool isReference() const {
        return kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef ||
               kind == FieldKind::ObjectTable || kind == FieldKind::ComponentTable ||
               kind == FieldKind::Bindings;
    }
    bool isTable() const {
        return kind == FieldKind::ObjectTable || kind == FieldKind::ComponentTable ||
               kind == FieldKind::Bindings;
    }
};

struct HandlerDesc {
    std::string name;
    std::function<void(Component&)> call;
};

struct ComponentType {
    std::string name;
    const ComponentType* base = nullptr;  // declared with Describe::base<B>()
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldDesc> fields;
    std::vector<HandlerDesc> handlers;
    // Per-frame hooks the type overrides (bits of kFixedHook...): the engine visits a behaviour
    // in a pass only when its type has that hook. All by default (a type the check cannot read).
    static constexpr unsigned kFixedHook = 1, kUpdateHook = 2, kLateHook = 4;
    unsigned hooks = kFixedHook | kUpdateHook | kLateHook;

    const FieldDesc* field(std::string_view n) const;
    const HandlerDesc* handler(std::string_view n) const;  // searches the bases too
    bool isA(const ComponentType& other) const;            // same type or derived from it
    // A new component with every Ref/Table labelled "Type.field".
    std::unique_ptr<Component> make() const;
};

template <class T>
const ComponentType& typeOf();

template <class C>
class Describe {
  public:
    explicit Describe(ComponentType& t) : t_(t) {}

    template <class B>
    Describe& base() {
        static_assert(std::is_base_of_v<B, C>);
        t_.base = &typeOf<B>();
        return *this;
    }

    Describe& field(const char* name, bool C::*m) { return scalar(name, FieldKind::Bool, m); }
    Describe& field(const char* name, int C::*m) { return scalar(name, FieldKind::Int, m); }
    Describe& field(const char* name, float C::*m) { return scalar(name, FieldKind::Float, m); }
    Describe& field(const char* name, std::string C::*m) {
        return scalar(name, FieldKind::String, m);
    }
    Describe& field(const char* name, Vec3 C::*m) { return scalar(name, FieldKind::Vec3, m); }
    Describe& field(const char* name, Color C::*m) { return scalar(name, FieldKind::Color, m); }
    Describe& field(const char* name, std::vector<int> C::*m) {
        return scalar(name, FieldKind::IntList, m);
    }
    Describe& field(const char* name, std::vector<float> C::*m) {
        return scalar(name, FieldKind::FloatList, m);
    }
    Describe& field(const char* name, std::vector<std::string> C::*m) {
        return scalar(name, FieldKind::StringList, m);
    }

    template <class T>
    Describe& field(const char* name, Ref<T> C::*m) {
        FieldDesc& f = add(
            name, std::is_same_v<T, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef);
        if constexpr (!std::is_same_v<T, SceneObject>) f.refTypeFn = &typeOf<T>;
        f.set = [m](Component& c, const FieldValue& v) {
            SceneObject* o = v.objects.empty() ? nullptr : v.objects[0];
            (self(c).*m).reset(resolve<T>(o));
        };
        f.objectAt = [m](const Component& c, int) -> SceneObject* {
            return objectOf(&*(self(c).*m));
        };
        f.text = [m](const Component& c) { return pathText((self(c).*m).get()); };
        f.label = [m](Component& c, const char* typeName, const char* fieldName) {
            (self(c).*m).setLabel(typeName, fieldName);
        };
        return *this;
    }

    template <class T>
    Describe& field(const char* name, Table<T> C::*m) {
        FieldDesc& f = add(name, std::is_same_v<T, SceneObject> ? FieldKind::ObjectTable
                                                                : FieldKind::ComponentTable);
        if constexpr (!std::is_same_v<T, SceneObject>) f.refTypeFn = &typeOf<T>;
        f.set = [m](Component& c, const FieldValue& v) {
            auto& table = self(c).*m;
            table.clear();
            for (SceneObject* o : v.objects) table.push_back(resolve<T>(o));
        };
        f.objectAt = [m](const Component& c, int index) -> SceneObject* {
            return objectOf(&(self(c).*m)[index]);
        };
        f.text = [m](const Component& c) {
            auto& table = self(c).*m;
            std::string out = "[";
            for (int i = 0; i < table.size(); ++i)
                out += (i ? ", " : "") + pathText(table.tryGet(i));
            return out + "]";
        };
        f.label = [m](Component& c, const char* typeName, const char* fieldName) {
            (self(c).*m).setLabel(typeName, fieldName);
        };
        return *this;
    }

    // Bindings: the value's objects are the targets, its strings the handler names.
    Describe& field(const char* name, std::vector<HandlerBinding> C::*m) {
        FieldDesc& f = add(name, FieldKind::Bindings);
        f.set = [m](Component& c, const FieldValue& v) {
            auto& list = self(c).*m;
            list.clear();
            for (size_t i = 0; i < v.objects.size(); ++i)
                list.push_back({Ref<SceneObject>(v.objects[i]),
                                i < v.strings.size() ? v.strings[i] : std::string()});
        };
        f.objectAt = [m](const Component& c, int index) -> SceneObject* {
            auto& list = self(c).*m;
            if (index < 0 || index >= int(list.size())) return nullptr;
            return list[size_t(index)].target.get();
        };
        f.text = [m](const Component& c) {
            std::string out = "[";
            for (auto& b : self(c).*m)
                out += (out.size() > 1 ? ", " : "") + pathText(b.target.get()) + ":" + b.handler;
            return out + "]";
        };
        return *this;
    }

    // Ranges of the field declared last: [lo, hi]; (lo, hi]; (lo, hi).
    Describe& range(double lo, double hi) { return within({lo, hi, false, false}); }
    Describe& above(double lo, double hi) { return within({lo, hi, true, false}); }
    Describe& between(double lo, double hi) { return within({lo, hi, true, true}); }

    Describe& handler(const char* name, void (C::*fn)()) {
        t_.handlers.push_back({name, [fn](Component& c) { (self(c).*fn)(); }});
        return *this;
    }

  private:
    Describe& within(FieldRange r) {
        t_.fields.back().range = r;
        return *this;
    }
    static C& self(Component& c) { return static_cast<C&>(c); }
    static const C& self(const Component& c) { return static_cast<const C&>(c); }

    template <class T>
    static T* resolve(SceneObject* o) {
        if (!o) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>)
            return o;
        else
            return o->get<T>();
    }
    template <class T>
    static SceneObject* objectOf(T* t) {
        if constexpr (std::is_same_v<T, SceneObject>)
            return t;
        else
            return &t->object();
    }
    template <class T>
    static std::string pathText(T* t) {
        return t ? objectOf(t)->path() : std::string("null");
    }
    FieldDesc& add(const char* name, FieldKind kind) {
        FieldDesc f;
        f.name = name;
        f.kind = kind;
        t_.fields.push_back(std::move(f));
        return t_.fields.back();
    }

    template <class M>
    Describe& scalar(const char* name, FieldKind kind, M C::*m);

  private:
    ComponentType& t_;
};

std::string fieldValueText(FieldKind kind, const FieldValue& v);

template <class C>
template <class M>
Describe<C>& Describe<C>::scalar(const char* name, FieldKind kind, M C::*m) {
    FieldDesc& f = add(name, kind);
    f.set = [m, kind](Component& c, const FieldValue& v) {
        M& dst = self(c).*m;
        if constexpr (std::is_same_v<M, bool>)
            dst = v.b;
        else if constexpr (std::is_same_v<M, int>)
            dst = int(v.i);
        else if constexpr (std::is_same_v<M, float>)
            dst = float(v.f);
        else if constexpr (std::is_same_v<M, std::string>)
            dst = v.s;
        else if constexpr (std::is_same_v<M, Vec3>)
            dst = v.v;
        else if constexpr (std::is_same_v<M, Color>)
            dst = v.c;
        else if constexpr (std::is_same_v<M, std::vector<int>>)
            dst.assign(v.ints.begin(), v.ints.end());
        else if constexpr (std::is_same_v<M, std::vector<float>>)
            dst.assign(v.floats.begin(), v.floats.end());
        else if constexpr (std::is_same_v<M, std::vector<std::string>>)
            dst = v.strings;
        (void)kind;
    };
    f.get = [m](const Component& c) {
        const M& src = self(c).*m;
        FieldValue v;
        if constexpr (std::is_same_v<M, bool>)
            v.b = src;
        else if constexpr (std::is_same_v<M, int>)
            v.i = src;
        else if constexpr (std::is_same_v<M, float>)
            v.f = src;
        else if constexpr (std::is_same_v<M, std::string>)
            v.s = src;
        else if constexpr (std::is_same_v<M, Vec3>)
            v.v = src;
        else if constexpr (std::is_same_v<M, Color>)
            v.c = src;
        else if constexpr (std::is_same_v<M, std::vector<int>>)
            v.ints.assign(src.begin(), src.end());
        else if constexpr (std::is_same_v<M, std::vector<float>>)
            v.floats.assign(src.begin(), src.end());
        else if constexpr (std::is_same_v<M, std::vector<std::string>>)
            v.strings = src;
        return v;
    };
    f.text = [get = f.get, kind](const Component& c) { return fieldValueText(kind, get(c)); };
    return *this;
}

// Process-wide list of component types by name. Types are added by registerComponent<T>().
class ComponentRegistry {
  public:
    static ComponentRegistry& instance();
    void add(const ComponentType& type);
    const ComponentType* find(std::string_view name) const;
    std::vector<const ComponentType*> all() const;

  private:
    std::map<std::string, const ComponentType*, std::less<>> types_;
};

class Behaviour;

// Which of Behaviour's per-frame hooks T overrides: &T::update names Behaviour's own unless T
// (or a base between them) declares one.
template <class T>
constexpr unsigned frameHooksOf() {
    unsigned h = 0;
    if constexpr (requires { &T::fixedUpdate; }) {
        if (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>)
            h |= ComponentType::kFixedHook;
    } else {
        h |= ComponentType::kFixedHook;
    }
    if constexpr (requires { &T::update; }) {
        if (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>)
            h |= ComponentType::kUpdateHook;
    } else {
        h |= ComponentType::kUpdateHook;
    }
    if constexpr (requires { &T::lateUpdate; }) {
        if (!std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>)
            h |= ComponentType::kLateHook;
    } else {
        h |= ComponentType::kLateHook;
    }
    return h;
}

template <class T>
const ComponentType& typeOf() {
    static const ComponentType type = [] {
        ComponentType t;
        t.name = T::kTypeName;
        if constexpr (!std::is_abstract_v<T>)
            t.create = [] { return std::unique_ptr<Component>(new T()); };
        t.hooks = frameHooksOf<T>();
        Describe<T> d(t);
        T::describe(d);
        return t;
    }();
    return type;
}

template <class T>
void registerComponent() {
    ComponentRegistry::instance().add(typeOf<T>());
}

}  // namespace wf

#include "platform/core/object_impl.h"
