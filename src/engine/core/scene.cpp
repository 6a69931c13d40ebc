/*
 * Owns the root objects of a scene and creates, attaches, detaches and finds objects. A new object
 * is placed under its parent or in the root list first, and its active state is worked out
 * afterwards. Lookups match the first part of a path against the roots and leave the rest to
 * find_child.
 */
#include "engine/core/scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() {
    roots_.clear();
}

SceneObject* Scene::create_object(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = obj.get();
    if (parent) {
        parent->add_child(std::move(obj));
    } else {
        add_root(std::move(obj));
    }
    raw->update_active_in_hierarchy(parent ? parent->active_in_hierarchy() : true);
    return raw;
}

void Scene::add_root(std::unique_ptr<SceneObject> obj) {
    obj->parent_ = nullptr;
    obj->set_scene_recursive(this);
    roots_.push_back(std::move(obj));
}

// Passes ownership to the caller, or returns null if the object is not a root here.
std::unique_ptr<SceneObject> Scene::detach_root(SceneObject* obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == obj; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    roots_.erase(it);
    return out;
}

SceneObject* Scene::find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& r : roots_) {
        if (r->name() == head) {
            // Roots may share a name, so a miss below one moves on to the next. "/A/B/C" looks for
            // "B/C" under each root named "A".
            if (SceneObject* f = r->find_child(rest)) return f;
        }
    }
    return nullptr;
}

}  // namespace engine
