// Template members of SceneObject that need the component declarations.
#pragma once

#include "platform/core/describe.h"

namespace wf {

template <class T, class... Args>
T& SceneObject::add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    const ComponentType& type = typeOf<T>();
    // Covers inherited fields as well, and runs before attach, so the labels are in place when the
    // engine first sees the component.
    for (const ComponentType* t = &type; t; t = t->base)
        for (auto& f : t->fields)
            if (f.label) f.label(ref, type.name.c_str(), f.name.c_str());
    attach(std::move(c), type);
    return ref;
}

template <class T>
T* SceneObject::getInChildren() const {
    if (T* t = get<T>()) return t;
    // Hidden and destroyed children are searched too; callers who care must check.
    for (auto& ch : children_)
        if (T* t = ch->getInChildren<T>()) return t;
    return nullptr;
}

}  // namespace wf
