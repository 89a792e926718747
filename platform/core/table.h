// Checked references into the scene: Ref<T> and Table<T> throw MissingContent, naming the
// component, field and index, where the scene has no such entry; never undefined behaviour.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"

namespace wf {

class MissingContent : public std::runtime_error {
  public:
    // `index` < 0 with indexed=false: a single reference; tables always name their index.
    MissingContent(std::string component, std::string field, int index, const std::string& reason,
                   bool indexed = true);
    const std::string& component() const { return component_; }
    const std::string& field() const { return field_; }
    int index() const { return index_; }  // -1 for a single reference

  private:
    std::string component_, field_;
    int index_;
};

// A reference to a scene object or to a component on one. It reads as absent once its object
// is destroyed (or marked for destruction), so a stale reference never touches freed memory.
template <class T>
class Ref {
    static_assert(std::is_same_v<T, SceneObject> || std::is_base_of_v<Component, T>);

  public:
    Ref() = default;
    Ref(T* target) { reset(target); }  // NOLINT: assigning a pointer is the natural spelling

    void reset(T* target = nullptr) {
        ptr_ = target;
        if (!target) {
            obj_.reset();
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            obj_ = target->weak_from_this();
        } else {
            obj_ = target->object().weak_from_this();
        }
    }

    T* get() const noexcept {
        if (!ptr_ || obj_.expired()) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (ptr_->destroyed()) return nullptr;
        } else {
            if (ptr_->object().destroyed()) return nullptr;
        }
        return ptr_;
    }
    T& operator*() const { return checked(); }
    T* operator->() const { return &checked(); }
    explicit operator bool() const { return get() != nullptr; }

    // Named by the component type's field declaration so failures say where they come from.
    void setLabel(const char* component, const char* field) {
        component_ = component;
        field_ = field;
    }

  private:
    T& checked() const {
        if (T* p = get()) return *p;
        throw MissingContent(component_, field_, -1,
                             ptr_ ? "its object has been destroyed" : "nothing is assigned", false);
    }
    T* ptr_ = nullptr;
    std::weak_ptr<SceneObject> obj_;
    const char* component_ = "?";
    const char* field_ = "?";
};

// A fixed table of scene entries reached by index; every access is checked.
template <class T>
class Table {
  public:
    Table() = default;
    Table(std::initializer_list<T*> items) {
        for (T* t : items) push_back(t);
    }

    T& operator[](int index) const {
        if (index < 0 || index >= size())
            throw MissingContent(
                component_, field_, index,
                "not in the scene (the table has " + std::to_string(size()) + " entries)");
        if (T* p = items_[size_t(index)].get()) return *p;
        throw MissingContent(component_, field_, index,
                             "the entry is empty or its object has been destroyed");
    }
    T* tryGet(int index) const noexcept {
        if (index < 0 || index >= size()) return nullptr;
        return items_[size_t(index)].get();
    }
    int size() const { return int(items_.size()); }
    void push_back(T* item) {
        items_.emplace_back(item);
        items_.back().setLabel(component_, field_);
    }
    void clear() { items_.clear(); }

    void setLabel(const char* component, const char* field) {
        component_ = component;
        field_ = field;
        for (auto& r : items_) r.setLabel(component, field);
    }

  private:
    std::vector<Ref<T>> items_;
    const char* component_ = "?";
    const char* field_ = "?";
};

}  // namespace wf
