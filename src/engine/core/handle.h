// Weak handles to scene objects and components.
//
// Every live object and component owns a slot in one handle table; a handle stores the slot
// index and its generation, so a handle to something destroyed reads as empty instead of
// dangling. Game code holds handles across frames, never raw pointers.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class SceneObject;
class Component;

struct ObjectId {
    uint32_t index = 0;  // 0 is never used: a default id is empty
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class HandleTable {
public:
    static ObjectId add(void* target);
    static void remove(ObjectId id);
    static void* get(ObjectId id) {
        auto& slots = table().slots_;
        if (id.index == 0 || id.index >= slots.size()) return nullptr;
        const Slot& s = slots[id.index];
        return s.generation == id.generation ? s.target : nullptr;
    }

private:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
    };
    static HandleTable& table();
    std::vector<Slot> slots_{Slot{}};
    std::vector<uint32_t> free_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target);  // defined in scene_object.h, where T's id is known

    T* get() const {
        void* p = HandleTable::get(id_);
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(static_cast<Component*>(p));
        } else {
            return static_cast<T*>(static_cast<SceneObject*>(p));
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

private:
    ObjectId id_;
};

using ObjectRef = Handle<SceneObject>;

}  // namespace engine
