/*
 * Makes the active scene's navigation mesh on first demand, from the cache or by a bake, and
 * drives its agents through one Detour crowd built on it. Agents enter through add_agent, which
 * triggers the mesh, and the mesh sizes the crowd. In each frame begin_frame latches the hold
 * requests, then physics_step feeds holds and towed positions into the crowd, updates it and
 * copies the results back to the objects. The agent list and the filter table outlive any one
 * crowd, so a larger crowd can be rebuilt from them. scene_changed drops everything, and the next
 * request starts over.
 */
#include "engine/nav/nav_world.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"

namespace engine {

namespace {

constexpr int kMinCapacity = 32;

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Ranges scale with the radius: 0.25 gives a collision query range of 3.0 and a path optimization
// range of 7.5. A held agent keeps its other parameters and gets only a top speed of zero.
dtCrowdAgentParams params_of(const NavMeshAgent& a, int filter, bool held) {
    dtCrowdAgentParams p{};
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.maxSpeed = held ? 0.0f : a.speed;
    p.collisionQueryRange = a.radius * 12.0f;
    p.pathOptimizationRange = a.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (a.avoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(filter);
    p.userData = const_cast<NavMeshAgent*>(&a);
    return p;
}

// The search ends at the first root that holds a settings component, so further ones in the scene
// have no effect. The result is null when there are none, and callers then choose their own
// fallback.
const NavMeshSettings* scene_settings(const Scene& scene) {
    std::vector<NavMeshSettings*> found;
    for (const auto& r : scene.roots()) {
        r->get_components_in_children<NavMeshSettings>(found, true);
        if (!found.empty()) return found.front();
    }
    return nullptr;
}

}  // namespace

NavWorld::NavWorld() = default;
// Agents may outlive the world, so their back pointers are cleared first. The crowd is freed here
// in the body, before the mesh it was built on goes with the members.
NavWorld::~NavWorld() {
    for (NavMeshAgent* a : agents_) {
        a->world_ = nullptr;
        a->index_ = -1;
    }
    dtFreeCrowd(crowd_);
}

// An empty result means no cache, and callers must test for it. With cache_dir "build" and a scene
// "town" the path is build/town.nav.
std::string NavWorld::cache_path(const Engine& eng) const {
    if (cache_dir == "none") return {};
    const std::string dir = cache_dir.empty() ? eng.options().content_dir + "/scenes" : cache_dir;
    return dir + "/" + const_cast<Engine&>(eng).active_scene_name() + ".nav";
}

NavGeometry NavWorld::collect_geometry(const Scene& scene) {
    std::vector<NavSurface*> surfaces;
    for (const auto& r : scene.roots()) r->get_components_in_children<NavSurface>(surfaces, true);
    NavGeometry g;
    for (NavSurface* s : surfaces) s->append_to(g);
    return g;
}

NavGeometry NavWorld::collect_geometry(Engine& eng) {
    return collect_geometry(eng.scene());
}

NavBakeSettings NavWorld::settings_of(const Scene& scene) const {
    const NavMeshSettings* own = scene_settings(scene);
    return own ? own->bake_settings() : settings;
}

// The order of the tests matters: the hash is only meaningful once check_cache has succeeded. A
// disabled cache counts as stale.
bool NavWorld::cache_is_stale(const Engine& eng, const NavGeometry& geometry, const NavBakeSettings& bake) const {
    uint64_t hash = 0;
    std::string error;
    const std::string path = cache_path(eng);
    return path.empty() || !NavMesh::check_cache(path, hash, error) || hash != nav_geometry_hash(geometry, bake);
}

NavMesh* NavWorld::mesh(Engine& eng) {
    // One attempt per scene: after a failed bake or an empty scene, later calls return null at
    // once instead of baking and logging again. Only scene_changed allows another try.
    if (mesh_ || tried_) return mesh_.get();
    tried_ = true;
    engine_of_mesh_ = &eng;
    const NavGeometry g = collect_geometry(eng);
    const std::string scene = eng.active_scene_name();
    if (g.empty()) {
        log::warning("Nav: scene '" + scene + "' has no road, pavement or rail surfaces; its agents stand still");
        return nullptr;
    }
    const NavBakeSettings bake = settings_of(eng.scene());
    const NavMeshSettings* own = scene_settings(eng.scene());
    // Must be set before make_crowd below, which passes it to Detour as the largest agent radius.
    crowd_radius_ = own ? own->maxAgentRadius : max_agent_radius;
    auto m = std::make_unique<NavMesh>();
    const std::string path = cache_path(eng);
    const uint64_t hash = nav_geometry_hash(g, bake);
    std::string error;
    auto t0 = std::chrono::steady_clock::now();
    // The existence test keeps `error` empty for a missing file, so a first bake is not reported
    // as a rebake.
    if (!path.empty() && std::filesystem::exists(path) && m->load(path, hash, error)) {
        load_ms_ = ms_since(t0);
        from_cache_ = true;
        log::info("Nav: loaded " + path);
    } else {
        // A stale cache is the normal way to learn that the surfaces moved; a damaged one is not.
        if (error.ends_with(" is stale")) {
            log::info("Nav: rebaking '" + scene + "': " + error);
        } else if (!error.empty()) {
            log::warning("Nav: rebaking '" + scene + "': " + error);
        }
        // Restarted so that the bake time leaves out the failed load.
        t0 = std::chrono::steady_clock::now();
        if (!m->bake(g, bake, error)) {
            log::warning("Nav: cannot bake the navigation mesh of '" + scene + "': " + error);
            return nullptr;
        }
        bake_ms_ = ms_since(t0);
        from_cache_ = false;
        if (!path.empty() && !m->save(path, error)) {
            log::warning("Nav: cannot write the navigation mesh cache: " + error);
        }
    }
    // Stored before make_crowd, which reads mesh_ to initialize the crowd.
    mesh_ = std::move(m);
    // Sized from the scene: every agent it holds now and what spawners reserved.
    std::vector<NavMeshAgent*> present;
    for (const auto& r : eng.scene().roots()) r->get_components_in_children<NavMeshAgent>(present, true);
    make_crowd(static_cast<int>(present.size()) + reserved_);
    return mesh_.get();
}

// Negative counts are ignored. With 20 agents joined, a capacity of 32 and nothing reserved yet, a
// call with 30 wants 50 and rebuilds the crowd. Before the crowd exists the count is only
// remembered for mesh() to add.
void NavWorld::reserve_agents(int count) {
    reserved_ += std::max(0, count);
    const int want = static_cast<int>(agents_.size()) + reserved_;
    if (crowd_ && want > capacity_) make_crowd(want);
}

// Agents with equal flags share one filter slot, and the index is what Detour stores per agent.
// Flags registered before a crowd exists are applied by make_crowd.
int NavWorld::filter_for(uint16_t flags) {
    for (size_t i = 0; i < filters_.size(); ++i) {
        if (filters_[i] == flags) return static_cast<int>(i);
    }
    if (filters_.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
    filters_.push_back(flags);
    const int i = static_cast<int>(filters_.size()) - 1;
    if (crowd_) crowd_->getEditableFilter(i)->setIncludeFlags(flags);
    return i;
}

// The new crowd is complete before the old one is freed, so a failure leaves the old crowd and its
// agents untouched. Needs mesh_ to be set. A request for 5 is raised to 32.
bool NavWorld::make_crowd(int capacity) {
    capacity = std::max(capacity, kMinCapacity);
    dtCrowd* next = dtAllocCrowd();
    if (!next || !next->init(capacity, crowd_radius_, mesh_->detour())) {
        dtFreeCrowd(next);
        log::warning("Nav: cannot make a crowd of " + std::to_string(capacity) + " agents");
        return false;
    }
    // Set 0 is the one params_of selects for every agent. Starting from Detour's defaults keeps
    // the values not changed here.
    dtObstacleAvoidanceParams oa = *next->getObstacleAvoidanceParams(0);
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    next->setObstacleAvoidanceParams(0, &oa);
    dtFreeCrowd(crowd_);
    crowd_ = next;
    capacity_ = capacity;
    for (size_t i = 0; i < filters_.size(); ++i)
        crowd_->getEditableFilter(static_cast<int>(i))->setIncludeFlags(filters_[i]);
    agents_.reserve(static_cast<size_t>(capacity));
    // Indices belong to one crowd, so every agent gets a new one and its target is requested
    // again.
    for (NavMeshAgent* a : agents_) join(*a);
    return true;
}

void NavWorld::join(NavMeshAgent& a) {
    const glm::vec3 p = a.object().transform().position();
    // Passing applied_held_ carries a hold over to a new crowd, since physics_step updates the
    // parameters only when that state changes.
    const dtCrowdAgentParams params = params_of(a, filter_for(static_cast<uint16_t>(a.walkableFlags)), a.applied_held_);
    a.index_ = crowd_->addAgent(&p.x, &params);
    if (a.index_ >= 0 && a.has_target_) place_target(a);
    if (a.index_ >= 0 && !a.is_on_nav_mesh() && !a.warned_off_mesh_) {
        // Remembered on the agent, so rejoining after a resize does not repeat the warning.
        a.warned_off_mesh_ = true;
        log::warning("NavMeshAgent: '" + a.object().name() + "' at (" + std::to_string(p.x) + ", " +
                     std::to_string(p.y) + ", " + std::to_string(p.z) +
                     ") is not on the navigation mesh; it stands still");
    }
}

void NavWorld::add_agent(NavMeshAgent& a) {
    if (a.world_ == this) return;
    a.world_ = this;
    Engine& eng = a.engine();
    if (!mesh(eng)) {
        // Listed even without a crowd, so that scene_changed and the destructor still clear its
        // back pointer.
        agents_.push_back(&a);
        return;
    }
    // Grow before the agent is listed: make_crowd joins everyone in agents_, so listing it first
    // would add it to the crowd twice. With 32 agents at capacity 32, the next one doubles it to
    // 64.
    if (static_cast<int>(agents_.size()) >= capacity_) make_crowd(capacity_ * 2);
    agents_.push_back(&a);
    join(a);
    if (a.index_ < 0) log::warning("NavMeshAgent: the crowd is full; '" + a.object().name() + "' stands still");
}

void NavWorld::remove_agent(NavMeshAgent& a) {
    if (a.world_ != this) return;
    if (crowd_ && a.index_ >= 0) crowd_->removeAgent(a.index_);
    a.index_ = -1;
    a.world_ = nullptr;
    std::erase(agents_, &a);
    if (reserved_ > 0) --reserved_;
}

bool NavWorld::place_target(NavMeshAgent& a) {
    if (!crowd_ || a.index_ < 0) return false;
    const dtQueryFilter* filter = crowd_->getFilter(crowd_->getAgent(a.index_)->params.queryFilterType);
    // Half extents of the search box: a crowd radius of 0.25 reaches 0.5 sideways and 1.0 up and
    // down. Detour can report success with no polygon found, hence the extra test for a zero ref.
    const float ext[3] = {crowd_radius_ * 2, crowd_radius_ * 4, crowd_radius_ * 2};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(crowd_->getNavMeshQuery()->findNearestPoly(&a.target_.x, ext, filter, &ref, nearest)) ||
        ref == 0)
        return false;
    a.target_ref_ = ref;
    return crowd_->requestMoveTarget(a.index_, ref, nearest);
}

void NavWorld::begin_frame(Engine&) {
    // Holds asked for during the last frame apply to every step of this one.
    for (NavMeshAgent* a : agents_) {
        a->held_ = a->hold_requested_;
        // Clearing the request makes a hold last one frame unless it is asked for again.
        a->hold_requested_ = false;
    }
}

void NavWorld::physics_step(Engine&, float dt) {
    if (!crowd_) return;
    for (NavMeshAgent* a : agents_) {
        if (a->index_ < 0) continue;
        dtCrowdAgent* ca = crowd_->getEditableAgent(a->index_);
        const bool still = a->held_ || a->towed_;
        // The crowd's parameters are rewritten only when the state flips, not on every step.
        if (still != a->applied_held_) {
            a->applied_held_ = still;
            const dtCrowdAgentParams p = params_of(*a, ca->params.queryFilterType, still);
            crowd_->updateAgentParameters(a->index_, &p);
        }
        if (still) {
            // A top speed of zero alone would let the agent slow down within its acceleration
            // limit; clearing the velocities stops it at once.
            for (int k = 0; k < 3; ++k) ca->vel[k] = ca->nvel[k] = ca->dvel[k] = 0.0f;
        }
        if (a->towed_ && ca->state == DT_CROWDAGENT_STATE_WALKING) {
            // Along the mesh to where the game put the object.
            const glm::vec3 p = a->object().transform().position();
            const dtQueryFilter* filter = crowd_->getFilter(ca->params.queryFilterType);
            // The crowd's own query: the crowd mutates it the same way in its update.
            auto* query = const_cast<dtNavMeshQuery*>(crowd_->getNavMeshQuery());
            // movePosition slides along the surface from the corridor's present position, so the
            // result stays on the mesh even when the object is off it. The agent's own position
            // must then follow the corridor.
            ca->corridor.movePosition(&p.x, query, filter);
            dtVcopy(ca->npos, ca->corridor.getPos());
        }
    }
    crowd_->update(dt, nullptr);
    for (NavMeshAgent* a : agents_) {
        // A towed object's pose belongs to the game, so the crowd must not write it back.
        if (a->index_ < 0 || a->towed_) continue;
        const dtCrowdAgent* ca = crowd_->getAgent(a->index_);
        if (ca->state != DT_CROWDAGENT_STATE_WALKING) continue;
        Transform& t = a->object().transform();
        t.set_position({ca->npos[0], ca->npos[1], ca->npos[2]});
        const float vx = ca->vel[0], vz = ca->vel[2];
        // Yaw from the horizontal velocity: (1, 0) in x and z gives 90 degrees, turning +z to +x.
        // Below a speed of about 0.001 the last facing is kept, as the direction would be noise.
        if (vx * vx + vz * vz > 1e-6f) t.set_rotation(glm::angleAxis(std::atan2(vx, vz), glm::vec3(0, 1, 0)));
    }
}

void NavWorld::scene_changed(Engine&) {
    // The old scene's agents are gone (they left in on_disable); its mesh and crowd go too.
    for (NavMeshAgent* a : agents_) {
        a->world_ = nullptr;
        a->index_ = -1;
    }
    agents_.clear();
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    capacity_ = 0;
    reserved_ = 0;
    filters_.clear();
    mesh_.reset();
    // Lets mesh() try again for the new scene.
    tried_ = false;
    crowd_radius_ = max_agent_radius;
}

// Adds at most one error, testing for missing, then damaged, then stale. A scene without its own
// settings is compared with default NavBakeSettings, so a cache baked with other values in
// NavWorld::settings counts as stale here.
void check_nav_cache(const std::string& content_dir, const std::string& scene, const Scene& loaded,
                     std::vector<std::string>& errors) {
    const NavGeometry geometry = NavWorld::collect_geometry(loaded);
    if (geometry.empty()) return;
    const NavMeshSettings* own = scene_settings(loaded);
    const NavBakeSettings bake = own ? own->bake_settings() : NavBakeSettings{};
    const std::string file = "scenes/" + scene + ".nav";
    const std::string how =
        " (open the scene once, e.g. parkade --scene " + scene + " --headless --frames 1, to bake it into the cache)";
    uint64_t hash = 0;
    std::string error;
    if (!std::filesystem::exists(content_dir + "/" + file)) {
        errors.push_back(content_dir + "/" + file + ": the navigation mesh cache is missing" + how);
    } else if (!NavMesh::check_cache(content_dir + "/" + file, hash, error)) {
        // The reason names the file already.
        errors.push_back(error + how);
    } else if (hash != nav_geometry_hash(geometry, bake)) {
        errors.push_back(content_dir + "/" + file +
                         ": the navigation mesh cache is stale: the scene's road, pavement or rail surfaces or its "
                         "bake settings changed since it was baked" +
                         how);
    }
}

}  // namespace engine
