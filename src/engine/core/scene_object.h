// Scene objects: a named, tagged node of the scene tree with a transform and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class Engine;

class SceneObject {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    ObjectId id() const { return id_; }
    Handle<SceneObject> handle() { return Handle<SceneObject>(this); }

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

    // Hidden when false; a hidden parent hides its whole subtree.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    SceneObject& root();
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    size_t child_count() const { return children_.size(); }
    // Moves this object under `new_parent` (nullptr: a root of its scene). With keep_world the
    // world pose stays; otherwise the local values stay.
    void set_parent(SceneObject* new_parent, bool keep_world = true);
    // "A/B/C" below this object; "" is this object.
    SceneObject* find_child(std::string_view path) const;
    std::string path() const;  // "Root/Child/This"
    bool is_descendant_of(const SceneObject& other) const;

    Scene* scene() const { return scene_; }
    Engine* engine() const;

    // Components -------------------------------------------------------------------------
    template <class T, class... Args>
    T* add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->callbacks_ = callback_mask_of<T>();
        attach_component(std::move(c));
        return raw;
    }
    // Adds a component by registered type name; nullptr when the name is unknown.
    Component* add_component(std::string_view type_name);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* get_component() const {
        for (const auto& c : components_) {
            if (c->pending_destroy_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    void get_components(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (c->pending_destroy_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    template <class T>
    T* get_component_in_parent() const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (T* t = o->get_component<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    T* get_component_in_children(bool include_hidden = false) const {
        if (!include_hidden && !active_in_hierarchy_) return nullptr;
        if (T* t = get_component<T>()) return t;
        for (const auto& ch : children_) {
            if (T* t = ch->get_component_in_children<T>(include_hidden)) return t;
        }
        return nullptr;
    }
    template <class T>
    void get_components_in_children(std::vector<T*>& out, bool include_hidden = false) const {
        if (!include_hidden && !active_in_hierarchy_) return;
        get_components<T>(out);
        for (const auto& ch : children_) ch->get_components_in_children<T>(out, include_hidden);
    }

    // Deferred: the object and its subtree go at the end of the frame.
    void destroy();
    bool pending_destroy() const { return pending_destroy_; }

    // Engine internals ---------------------------------------------------------------------
    void attach_component(std::unique_ptr<Component> c);
    std::unique_ptr<SceneObject> detach_child(SceneObject* child);
    void add_child(std::unique_ptr<SceneObject> child);
    void set_scene_recursive(Scene* s);
    // Runs awake/on_enable for everything below that is active (once per component).
    void activate_components();
    void update_active_in_hierarchy(bool parent_active);
    void collect_active_changes(bool parent_active, std::vector<SceneObject*>& changed);
    void deliver_active_callbacks();
    void remove_destroyed_components();

private:
    friend class Scene;
    friend class Component;
    friend class Engine;

    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool pending_destroy_ = false;
    bool live_ = false;  // part of a live scene: callbacks run
    Transform transform_;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Through the base class: a game component may have a field of its own named `id`.
template <class T>
Handle<T>::Handle(T* target) {
    if (!target) return;
    if constexpr (std::is_base_of_v<Component, T>) {
        id_ = static_cast<const Component*>(target)->id();
    } else {
        id_ = target->id();
    }
}

}  // namespace engine
