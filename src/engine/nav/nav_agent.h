// Navigation components: a surface that the scene's navigation mesh is baked from, and an
// agent that walks the mesh in the scene's crowd.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavWorld;

// A flat rectangle of road, pavement, rail or crossing: the object's own xz plane, `size`
// wide and long around its position, moved, turned and scaled with the object.
class NavSurface : public Component {
public:
    NavArea surface = NavArea::Road;  /// What the rectangle is. Default Road.
    glm::vec2 size{1.0f, 1.0f};       /// x and z extent before the object's scale. [Units: wu]

    // The four world corners, appended to `geometry`.
    void append_to(NavGeometry& geometry) const;
};

// How the scene's mesh is baked and its crowd sized, for a scene built at another scale than
// the defaults (a city laid out in metres rather than the table-top demo). At most one per
// scene; without it the navigation service's own settings apply. Part of the cache's hash, so
// changing a value rebakes the mesh.
class NavMeshSettings : public Component {
public:
    float cellSize = 0.05f;        /// xz cell size. [Units: wu] [Limit: > 0] Default 0.05.
    float cellHeight = 0.02f;      /// y cell size. [Units: wu] [Limit: > 0] Default 0.02.
    float agentHeight = 0.4f;      /// Clearance above a surface. [Units: wu] Default 0.4.
    float agentRadius = 0.05f;     /// Erosion from the open edges. [Units: wu] Default 0.05.
    float agentClimb = 0.05f;      /// Step height between surfaces. [Units: wu] Default 0.05.
    float maxSlope = 45.0f;        /// [Units: degrees] Default 45.
    float maxAgentRadius = 0.25f;  /// The largest agent radius of the crowd. [Units: wu] Default 0.25.

    NavBakeSettings bake_settings() const {
        return {cellSize, cellHeight, agentHeight, agentRadius, agentClimb, maxSlope};
    }
};

// An agent of the scene's crowd. Enabled, it joins the crowd at its object's position; every
// physics step the crowd moves it and it writes its position (and its heading, while moving)
// to its object.
class NavMeshAgent : public Component {
public:
    float speed = 1.0f;         /// Top speed. [Units: wu/s] [Limit: >= 0] Default 1.
    float acceleration = 4.0f;  /// [Units: wu/s²] [Limit: > 0] Default 4.
    float radius = 0.1f;  /// Avoidance radius. [Units: wu] [Limit: > 0, <= the scene's maxAgentRadius] Default 0.1.
    float height = 0.3f;  /// [Units: wu] Default 0.3.
    float stoppingDistance = 0.05f;  /// Arrival distance. [Units: wu] Default 0.05.
    int walkableFlags = kNavRoad;    /// Surfaces it may use: 1 road, 2 pavement, 4 rail. Default 1.
    bool avoidance = true;           /// Steers around other agents. Default true.

    void set_speed(float s);
    // False (and a warning naming the agent) when `target` is not near the agent's surfaces.
    bool set_destination(const glm::vec3& target);
    // Zero velocity: the agent stands still in the next step of the crowd; call every frame
    // it must keep standing.
    void stop();
    bool is_on_nav_mesh() const;
    bool has_arrived() const;
    bool has_destination() const { return has_target_; }
    const glm::vec3& destination() const { return target_; }
    glm::vec3 velocity() const;
    // A towed agent is moved by game code (a train's carriage on its engine's track): every
    // step the crowd's agent is put where its object stands instead of the object where the
    // crowd moved the agent; it keeps its destination and its place on the mesh.
    void set_towed(bool on) { towed_ = on; }
    bool towed() const { return towed_; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class NavWorld;
    NavWorld* world_ = nullptr;
    int index_ = -1;  // in the crowd, or -1
    glm::vec3 target_{0.0f};
    uint64_t target_ref_ = 0;
    bool has_target_ = false;
    bool hold_requested_ = false;
    bool held_ = false;
    bool applied_held_ = false;
    bool warned_off_mesh_ = false;
    bool towed_ = false;
};

}  // namespace engine
