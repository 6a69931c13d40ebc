// The scene manager: the build list (content/build.json), plain and asynchronous scene loads,
// and copies of templates. It builds scenes with the scene loader and hands a finished one
// to the engine, which makes it active at the end of the frame.
//
// Reached as `engine().scenes()`. The runtime adds one to its engine; an engine without one
// makes its own on first use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/scene/scene_loader.h"

namespace engine {

class SceneManager final : public EngineModule {
public:
    explicit SceneManager(Engine& engine);
    void attach(Services& s) override { s.scenes = this; }
    // Activates the asynchronous loads that are allowed to, after the frame's callbacks and
    // before the engine swaps scenes: a load asked for during a frame is the next frame's
    // scene, with no frames of waiting in between.
    void render(Engine& engine) override;

    const std::vector<std::string>& build_scenes() const { return build_scenes_; }
    int build_index_of(std::string_view name) const;
    // Reads content/build.json; false (logged) on a bad file.
    bool load_build_list();
    void set_build_list(std::vector<std::string> names) { build_scenes_ = std::move(names); }

    // Plain loads: the file is read and built now (a broken file fails here, logged, and the
    // current scene stays); the new scene replaces the current one at the end of the frame.
    bool load_scene(std::string_view name);
    bool load_scene(int build_index);
    bool reload_scene();
    // Loads a scene file directly (tests, tools). Same rules as load_scene.
    bool load_scene_file(const std::string& path, std::string name, int build_index = -1);
    std::shared_ptr<AsyncLoad> load_scene_async(std::string_view name);
    std::shared_ptr<AsyncLoad> load_scene_async(int build_index);

    // A copy of the template content/templates/NAME.json in the active scene; nullptr
    // (logged) on failure.
    SceneObject* instantiate(std::string_view template_name, const glm::vec3& position = {},
                             const glm::quat& rotation = {1, 0, 0, 0}, SceneObject* parent = nullptr);

    SceneLoader& loader() { return loader_; }

private:
    struct PendingLoad {
        std::unique_ptr<Scene> scene;
        std::shared_ptr<AsyncLoad> async;
    };
    std::unique_ptr<Scene> build_scene(std::string_view name, int index);
    std::shared_ptr<AsyncLoad> start_async(std::string_view name, int index);

    Engine& engine_;
    SceneLoader loader_;
    std::vector<std::string> build_scenes_;
    std::vector<PendingLoad> async_loads_;
};

}  // namespace engine
