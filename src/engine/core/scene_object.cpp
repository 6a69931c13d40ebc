/*
 * Keeps the tree of scene objects and drives component callbacks as objects are shown, hidden,
 * moved or brought to life. Parents own children and components through unique_ptr, while parent_
 * and scene_ are plain pointers back up. A change of visibility is worked out in two steps, first
 * the flags of the whole subtree and then the callbacks, which run only if live_ is set. The
 * awoken_ and enabled_called_ flags of a component change before the matching callback, which
 * keeps nested calls from running it twice.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/pool.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {
    id_ = HandleTable::add(this);
}

void* SceneObject::operator new(std::size_t size) {
    return object_pool().allocate(size);
}
void SceneObject::operator delete(void* p, std::size_t size) noexcept {
    object_pool().deallocate(p, size);
}

SceneObject::~SceneObject() {
    // Children go first, then components, and the id last, so this object's handle entry is still
    // there while they are torn down. Left to the members' own destruction, components_ would go
    // before children_.
    children_.clear();
    components_.clear();
    HandleTable::remove(id_);
}

Engine* SceneObject::engine() const {
    return scene_ ? scene_->engine() : nullptr;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

void SceneObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
    update_active_in_hierarchy(parent_active);
}

void SceneObject::update_active_in_hierarchy(bool parent_active) {
    // First every flag of the subtree, then the callbacks: a component woken by a show sees
    // its whole subtree shown already (its children's objects are found by tag or type).
    // The changed objects go on one stack shared by every call: a callback that shows or hides
    // again pushes its own run above this one and pops it before returning, so a light
    // toggled every few frames allocates nothing once the stack has grown.
    static std::vector<SceneObject*> changed;
    // Only the run from first to end belongs to this call. The list is indexed, not iterated,
    // since a nested call may grow it and move its storage.
    const std::size_t first = changed.size();
    collect_active_changes(parent_active, changed);
    const std::size_t end = changed.size();
    if (live_) {
        for (std::size_t i = first; i < end; ++i) changed[i]->deliver_active_callbacks();
    }
    changed.resize(first);
}

void SceneObject::collect_active_changes(bool parent_active, std::vector<SceneObject*>& changed) {
    const bool now = parent_active && active_self_;
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        changed.push_back(this);
    }
    // Goes down even where nothing changed here. Showing a parent whose child has active_self_
    // false lists the parent but not the child, whose flag is false before and after.
    for (const auto& c : children_) c->collect_active_changes(active_in_hierarchy_, changed);
}

void SceneObject::deliver_active_callbacks() {
    Engine* e = engine();
    // A callback may show or hide objects again: act on the state as it is now.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Read by index each time: a callback may attach a component, which can reallocate
        // components_. The pointer itself stays good because the vector holds unique_ptrs.
        Component* c = components_[i].get();
        if (c->pending_destroy_ || c->destroyed_) continue;
        if (active_in_hierarchy_) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
            // awake() may have hidden this object, so visibility is tested again; on_enable then
            // waits for the next show.
            if (c->enabled_ && !c->enabled_called_ && active_in_hierarchy_) {
                c->enabled_called_ = true;
                c->on_enable();
                if (e) e->component_enabled(c);
            }
        } else if (c->enabled_called_) {
            c->enabled_called_ = false;
            if (e) e->scheduler().stop_all(c);
            c->on_disable();
        }
    }
}

void SceneObject::set_parent(SceneObject* new_parent, bool keep_world) {
    if (new_parent == parent_ || new_parent == this) return;
    if (new_parent && new_parent->is_descendant_of(*this)) return;  // would make a cycle
    // Read before detaching, while the old parents still define the world pose. Only position and
    // rotation are kept; local scale is carried over as it is, so the world scale can change.
    const glm::vec3 wp = transform_.position();
    const glm::quat wr = transform_.rotation();
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        self = parent_->detach_child(this);
    } else if (scene_) {
        self = scene_->detach_root(this);
    }
    if (!self) return;
    if (new_parent) {
        new_parent->add_child(std::move(self));
    } else if (scene_) {
        scene_->add_root(std::move(self));
    }
    // Needs the new parent in place, since the setters turn world values into its frame.
    if (keep_world) {
        transform_.set_position(wp);
        transform_.set_rotation(wr);
    }
    update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

// Hands ownership to the caller, or returns null when child is not a direct child. scene_ is left
// set: set_parent reads it to make the object a root.
std::unique_ptr<SceneObject> SceneObject::detach_child(SceneObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    out->transform_.mark_moved();  // its world pose no longer follows this object
    return out;
}

void SceneObject::add_child(std::unique_ptr<SceneObject> child) {
    child->parent_ = this;
    child->transform_.mark_moved();  // its world pose now follows this object
    child->set_scene_recursive(scene_);
    child->live_ = live_;
    children_.push_back(std::move(child));
}

void SceneObject::set_scene_recursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->set_scene_recursive(s);
}

SceneObject* SceneObject::find_child(std::string_view path) const {
    if (path.empty()) return const_cast<SceneObject*>(this);
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& c : children_) {
        if (c->name_ == head) {
            // Siblings may share a name, so a failed branch falls through to the next one: for
            // "A/B", a first A without a B does not stop the search in a second A.
            if (SceneObject* f = c->find_child(rest)) return f;
        }
    }
    return nullptr;
}

std::string SceneObject::path() const {
    std::string p = name_;
    for (SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

bool SceneObject::is_descendant_of(const SceneObject& other) const {
    for (const SceneObject* o = parent_; o; o = o->parent_) {
        if (o == &other) return true;
    }
    return false;
}

Component* SceneObject::add_component(std::string_view type_name) {
    auto c = TypeRegistry::global().create(type_name);
    if (!c) return nullptr;
    Component* raw = c.get();
    attach_component(std::move(c));
    return raw;
}

void SceneObject::attach_component(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->id_ = HandleTable::add(raw);
    // Creation by name has set type_ already; the template add_component has not, so the dynamic
    // type is looked up, giving null for an unregistered class.
    if (!raw->type_) raw->type_ = TypeRegistry::global().find(std::type_index(typeid(*raw)));
    components_.push_back(std::move(c));
    if (live_) {
        Engine* e = engine();
        if (e) e->component_went_live(raw);
        if (active_in_hierarchy_) {
            raw->awoken_ = true;
            raw->awake();
            if (raw->enabled_ && !raw->enabled_called_ && !raw->pending_destroy_ && active_in_hierarchy_) {
                raw->enabled_called_ = true;
                raw->on_enable();
                if (e) e->component_enabled(raw);
            }
        }
    }
}

void SceneObject::activate_components() {
    live_ = true;
    Engine* e = engine();
    // All components here go live before the first awake(). Hidden objects take this step too, and
    // their children are still walked below.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (e) e->component_went_live(components_[i].get());
    }
    if (active_in_hierarchy_) {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->pending_destroy_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
            if (c->enabled_ && !c->enabled_called_ && active_in_hierarchy_ && !c->pending_destroy_) {
                c->enabled_called_ = true;
                c->on_enable();
                if (e) e->component_enabled(c);
            }
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->activate_components();
}

void SceneObject::destroy() {
    if (pending_destroy_) return;
    pending_destroy_ = true;
    if (Engine* e = engine()) e->queue_destroy(this);
}

void SceneObject::remove_destroyed_components() {
    // Frees components marked destroyed_, not those merely pending. Erasing shifts later ones
    // down, so a call from within the index loops above would make them skip entries.
    std::erase_if(components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
}

}  // namespace engine
