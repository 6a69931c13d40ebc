// A scene: the tree of root objects loaded from one scene file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Engine;

// Owns its roots, and each root owns the objects below it, so the whole tree goes with the scene.
// engine_ is a plain pointer and is not owned.
class Scene {
public:
    Scene(std::string name, int build_index) : name_(std::move(name)), build_index_(build_index) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }
    Engine* engine() const { return engine_; }
    bool live() const { return live_; }

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* create_object(std::string name, SceneObject* parent = nullptr);
    void add_root(std::unique_ptr<SceneObject> obj);
    std::unique_ptr<SceneObject> detach_root(SceneObject* obj);
    // "Root/Child" from the scene's roots.
    SceneObject* find(std::string_view path) const;

    template <class F>
    void for_each_object(F&& f) const {
        // f must not add or remove roots: that would change roots_ under this range loop and leave
        // its iterators invalid.
        for (const auto& r : roots_) visit(*r, f);
    }

private:
    friend class Engine;
    template <class F>
    static void visit(SceneObject& o, F& f) {
        // Parent before children, hidden objects included. The child count is read again each
        // step, so children that f appends are visited too.
        f(o);
        for (size_t i = 0; i < o.child_count(); ++i) visit(*o.child(i), f);
    }

    std::string name_;
    int build_index_ = -1;
    Engine* engine_ = nullptr;
    bool live_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
