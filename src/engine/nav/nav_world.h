// The navigation service: the active scene's navigation mesh and its one crowd.
//
// The mesh is made on first use from every NavSurface of the scene, hidden ones too (a pack
// scene keeps all its levels hidden but the one played, and one cache holds the streets of all
// of them, each its own island; nothing is rebaked when another level is chosen): loaded from the cache
// file beside the scene (content/scenes/NAME.nav) when the file's hash matches the geometry,
// else baked and the cache rewritten (a cache that cannot be written is a warning, the game
// runs on the fresh bake). The crowd is sized from the scene: the agents present when it is
// made and what the scene's spawners reserve, growing by doubling if more join.
//
// One physics step: holds requested in the last frame are applied (zero velocity, no speed),
// the crowd steps by the fixed step, and every agent writes its pose to its object. The module
// sits before physics so kinematic agent bodies are read at their new poses. A steady step
// allocates nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"

class dtCrowd;

namespace engine {

class NavMeshAgent;

class NavWorld final : public EngineModule {
public:
    NavWorld();
    ~NavWorld() override;

    // Used for a scene without a NavMeshSettings component.
    NavBakeSettings settings;
    float max_agent_radius = 0.25f;
    // Where cache files live; empty: beside the scenes in the content folder. "none": no cache.
    std::string cache_dir;

    void attach(Services& s) override { s.nav = this; }
    void begin_frame(Engine&) override;
    void physics_step(Engine&, float dt) override;
    void scene_changed(Engine&) override;

    // The active scene's mesh, made now if not yet; nullptr (logged once) when the scene has
    // no surfaces or the bake fails.
    NavMesh* mesh(Engine& eng);
    NavMesh* mesh() const { return mesh_.get(); }
    // Room for `count` more agents than the scene holds now (spawners call this first).
    void reserve_agents(int count);
    int crowd_capacity() const { return capacity_; }
    float crowd_radius() const { return crowd_radius_; }
    dtCrowd* crowd() const { return crowd_; }
    // The last mesh's provenance and cost, for logs and benchmarks.
    bool loaded_from_cache() const { return from_cache_; }
    double last_bake_ms() const { return bake_ms_; }
    double last_load_ms() const { return load_ms_; }
    std::string cache_path(const Engine& eng) const;
    // Whether the cache beside the scene is missing or does not match `geometry` baked with
    // `bake`.
    bool cache_is_stale(const Engine& eng, const NavGeometry& geometry, const NavBakeSettings& bake) const;
    bool cache_is_stale(const Engine& eng, const NavGeometry& geometry) const {
        return cache_is_stale(eng, geometry, settings);
    }
    // The bake settings of `scene`: its NavMeshSettings, else `settings`.
    NavBakeSettings settings_of(const Scene& scene) const;
    static NavGeometry collect_geometry(Engine& eng);
    static NavGeometry collect_geometry(const Scene& scene);

    // Used by NavMeshAgent.
    void add_agent(NavMeshAgent& a);
    void remove_agent(NavMeshAgent& a);
    bool place_target(NavMeshAgent& a);
    int filter_for(uint16_t flags);

private:
    bool make_crowd(int capacity);
    void join(NavMeshAgent& a);

    std::unique_ptr<NavMesh> mesh_;
    bool tried_ = false;
    dtCrowd* crowd_ = nullptr;
    int capacity_ = 0;
    int reserved_ = 0;
    std::vector<NavMeshAgent*> agents_;
    std::vector<uint16_t> filters_;
    bool from_cache_ = false;
    double bake_ms_ = 0, load_ms_ = 0;
    float crowd_radius_ = 0.25f;  // the largest agent radius of the active scene
    Engine* engine_of_mesh_ = nullptr;
};

// The content check of one scene: a scene with surfaces whose cache in `content_dir`/scenes is
// missing or baked from other surfaces or settings gets one line in `errors`.
void check_nav_cache(const std::string& content_dir, const std::string& scene, const Scene& loaded,
                     std::vector<std::string>& errors);

}  // namespace engine
