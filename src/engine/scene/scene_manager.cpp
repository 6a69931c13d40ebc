/*
 * Turns scene names and build indexes into built scenes for the engine, and puts template copies
 * into the running scene. Loads by name or index go through build_scene, which picks the entry
 * from build_scenes_; a plain load makes the result the engine's pending scene at once. An
 * asynchronous load does the same building up front but parks the scene in async_loads_, and
 * render hands it over once its handle allows activation. The build list has to be filled before
 * such loads, since an empty list refuses them.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {
// What an asynchronous load reports once its scene is built and waits for activation.
constexpr float kLoadedProgress = 0.9f;
}  // namespace

SceneManager::SceneManager(Engine& engine) : engine_(engine), loader_(engine.options().content_dir) {}

// The names are gathered in a local list that replaces build_scenes_ only after each entry has
// passed, so a bad file leaves the earlier list as it was. A name's position in the array becomes
// its build index.
bool SceneManager::load_build_list() {
    nlohmann::json doc;
    std::string err;
    const std::string path = loader_.content_dir() + "/build.json";
    if (!SceneLoader::read_json(path, doc, err)) {
        log::error(err);
        return false;
    }
    auto it = doc.find("scenes");
    if (!doc.is_object() || it == doc.end() || !it->is_array()) {
        log::error(path + ": /scenes: expected an array of scene names");
        return false;
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_string()) {
            log::error(path + ": /scenes/" + std::to_string(i) + ": expected a scene name");
            return false;
        }
        names.push_back((*it)[i].get<std::string>());
        if (std::optional<std::string> fault = SceneLoader::name_fault(names.back())) {
            log::error(path + ": /scenes/" + std::to_string(i) + ": " + *fault);
            return false;
        }
    }
    build_scenes_ = std::move(names);
    return true;
}

// Searches from the front for an exact match, so a name listed twice gives its lower index.
int SceneManager::build_index_of(std::string_view name) const {
    for (size_t i = 0; i < build_scenes_.size(); ++i) {
        if (build_scenes_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::unique_ptr<Scene> SceneManager::build_scene(std::string_view name, int index) {
    // The name counts only when the index is negative: ("", 2) takes the third entry, ("menu", -1)
    // is looked up, and ("", -1) fails the range check just as an unlisted name does.
    if (index < 0 && !name.empty()) index = build_index_of(name);
    if (index < 0 || index >= static_cast<int>(build_scenes_.size())) {
        log::error("scene '" + std::string(name) + "' (index " + std::to_string(index) + ") is not in the build");
        return nullptr;
    }
    const std::string& scene_name = build_scenes_[static_cast<size_t>(index)];
    std::string err;
    auto s = loader_.build_scene(loader_.scene_path(scene_name), scene_name, index, err);
    if (!s) {
        log::error("scene load failed: " + err);
        return nullptr;
    }
    return s;
}

bool SceneManager::load_scene(std::string_view name) {
    auto s = build_scene(name, -1);
    if (!s) return false;
    engine_.set_pending_scene(std::move(s));
    return true;
}

bool SceneManager::load_scene(int build_index) {
    auto s = build_scene("", build_index);
    if (!s) return false;
    engine_.set_pending_scene(std::move(s));
    return true;
}

bool SceneManager::reload_scene() {
    // Goes by index, so the file is read again and the scene built is whatever the build list now
    // holds at that place.
    if (engine_.active_scene_index() >= 0) return load_scene(engine_.active_scene_index());
    log::error("the active scene is not in the build and cannot be reloaded");
    return false;
}

bool SceneManager::load_scene_file(const std::string& path, std::string name, int build_index) {
    std::string err;
    auto s = loader_.build_scene(path, std::move(name), build_index, err);
    if (!s) {
        log::error("scene load failed: " + err);
        return false;
    }
    engine_.set_pending_scene(std::move(s));
    return true;
}

// A failed build still returns a handle, with failed set. It never enters async_loads_, so render
// will not mark it done; code that waits on is_done must look at failed too.
std::shared_ptr<AsyncLoad> SceneManager::start_async(std::string_view name, int index) {
    auto op = std::make_shared<AsyncLoad>();
    auto s = build_scene(name, index);
    if (!s) {
        op->failed = true;
        return op;
    }
    // The scene is built before the call returns, so the load reports what is true at once:
    // loaded, waiting only for activation (a progress screen shows 90% rather than a bar
    // that pretends to move while the player waits frames for nothing).
    op->progress = kLoadedProgress;
    async_loads_.push_back(PendingLoad{std::move(s), op});
    return op;
}

std::shared_ptr<AsyncLoad> SceneManager::load_scene_async(std::string_view name) {
    return start_async(name, -1);
}
std::shared_ptr<AsyncLoad> SceneManager::load_scene_async(int build_index) {
    return start_async("", build_index);
}

void SceneManager::render(Engine&) {
    for (size_t i = 0; i < async_loads_.size(); ++i) {
        PendingLoad& p = async_loads_[i];
        // A scene that is already pending, from a plain load or an earlier entry, is not replaced;
        // the others keep their place and are tried again on a later call.
        if (p.async->allow_scene_activation && !engine_.has_pending_scene()) {
            // Activates at the end of this frame; done from then on.
            engine_.set_pending_scene(std::move(p.scene));
            // p refers into the vector and dies with the erase, so the handle is copied out first.
            auto op = p.async;
            async_loads_.erase(async_loads_.begin() + static_cast<long>(i));
            op->progress = 1.0f;
            op->is_done = true;
            // The next entry has moved into this slot. At i = 0 the unsigned index wraps round and
            // the loop's ++i brings it back to 0.
            --i;
        }
    }
}

SceneObject* SceneManager::instantiate(std::string_view template_name, const glm::vec3& position,
                                       const glm::quat& rotation, SceneObject* parent) {
    std::string err;
    auto obj = loader_.build_template(template_name, &engine_.scene(), err);
    if (!obj) {
        log::error("cannot copy template '" + std::string(template_name) + "': " + err);
        return nullptr;
    }
    // Ownership goes to the parent or the scene below, so the plain pointer is taken before the
    // move and the caller must not delete it.
    SceneObject* raw = obj.get();
    if (parent) {
        parent->add_child(std::move(obj));
    } else {
        engine_.scene().add_root(std::move(obj));
    }
    raw->transform().set_position(position);
    raw->transform().set_rotation(rotation);
    // Comes last so that the copy already has its parent, position and rotation when it goes live.
    engine_.activate_tree(*raw);
    return raw;
}

// The engine's scene manager ---------------------------------------------------------------------

SceneManager& Engine::scenes() {
    if (!services_.scenes) {
        auto own = std::make_unique<SceneManager>(*this);
        // add_module gets a plain pointer while own_scenes_ keeps the manager alive. The return
        // below relies on attach having set services_.scenes by then.
        add_module(own.get());
        own_scenes_ = std::move(own);
    }
    return *services_.scenes;
}

}  // namespace engine
