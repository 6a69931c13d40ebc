// The moving participants of the road network: pedestrians (Agent), road vehicles (Vehicle)
// and trains (Train, an engine with carriages). Each rides the engine's NavMeshAgent on its own
// object: these classes only choose destinations and speeds, register vehicles with their
// sections, and hold the agent still while it waits at a closed zone or is blocked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/nav/nav_agent.h"

namespace engine {
class NavMeshAgent;
class SceneObject;
class Collider;
}  // namespace engine

namespace Quenlor {

enum class TrafficType : int32_t { Pedestrian = 0, Vehicle = 1 };

namespace Traffic {
class NavSection;
class NavConnection;
class TrafficSystem;

// A trigger volume tagged "WaitZone" where agents of its type may have to wait; only junction
// phases open and close it.
class WaitZone : public engine::Component {
public:
    TrafficType type = TrafficType::Pedestrian;  /// Which agents it holds.
    engine::Handle<WaitZone> opposite;           /// The far side of the same crossing.
    bool m_CanPass = false;

    bool canPass() const { return m_CanPass; }
    void set_canPass(bool on) { m_CanPass = on; }
};
}  // namespace Traffic

class Agent : public engine::Component {
public:
    engine::Handle<engine::NavMeshAgent> m_Agent;
    TrafficType type = TrafficType::Pedestrian;  /// Kind of participant.
    int maxSpeed = 20;                           /// Top speed. [Units: km/h] Default 20.
    float m_Speed = 0.0f;
    engine::ObjectRef m_Destination;
    engine::Handle<Traffic::WaitZone> m_CurrentWaitZone;
    bool m_IsWaiting = false;

    // The navigation agent of this object, looked up on first use.
    engine::NavMeshAgent* agent();
    float speed() const { return m_Speed; }
    void set_speed(float s);
    bool isWaiting() const { return m_IsWaiting; }

    void update() override { Step(); }
    void on_trigger_enter(engine::Collider& other) override { OnTriggerEntered(other); }

    virtual void Step();
    virtual void OnTriggerEntered(engine::Collider& other);
    virtual bool CheckStop() { return m_IsWaiting; }

    void Initialize();
    void TestDestination();
    void CheckWaitZone();
    bool CheckOppositeWAitZone(Traffic::WaitZone* waitZone) const;

protected:
    // The scene's road-network traffic (looked up once, then held), or nullptr.
    Traffic::TrafficSystem* traffic_system();
    // The per-frame step and the wait-zone entry of every agent; pedestrians also pick new
    // destinations and skip the far side of the crossing they waited at.
    void AgentStep(bool pedestrian);
    void AgentTriggerEntered(engine::Collider& other, bool pedestrian);

private:
    engine::Handle<Traffic::TrafficSystem> traffic_;
    // Where m_Destination stood when it was chosen: spawn points never move, and reading a
    // nested object's world position every frame is what a crowd of pedestrians would pay for.
    glm::vec3 destination_point_{0.0f};
};

class Vehicle : public Agent {
public:
    engine::Handle<Traffic::NavSection> m_CurrentNavSection;
    engine::Handle<Traffic::NavConnection> m_CurrentOutConnection;
    engine::ObjectRef front;   /// Front probe; distances are measured from it.
    engine::ObjectRef front2;  /// Second front probe.
    engine::ObjectRef front3;  /// Third front probe.
    bool m_Blocked = false;
    float m_BlockedDistance = 1.25f;  /// Blocking distance. [Units: wu] Default 1.25.

    float blockedDistance() const { return m_BlockedDistance; }
    void set_blockedDistance(float d) { m_BlockedDistance = d; }

    void Step() override;
    void OnTriggerEntered(engine::Collider& other) override;
    bool CheckStop() override { return m_Blocked || m_IsWaiting; }

    using Agent::Initialize;
    virtual void Initialize(Traffic::NavSection* navSection, Traffic::NavConnection* destination);
    virtual void RegisterVehicle(Traffic::NavSection* section, bool isAdd);
    bool CheckBlocked();
    // The vehicle the last blocking test stopped for, if it was one.
    const Vehicle* blocker() const { return blocker_.get(); }
    void SwitchRoad(Traffic::NavConnection* newConnection);

    // A vehicle that goes away leaves its section's list.
    void on_destroy() override;

    // Whether this vehicle drives on although blocked, because the vehicles blocking it are
    // blocked in a ring that comes back to it, and it is the one of the ring to go first.
    bool GoesFirstOutOfALock() const;

protected:
    void VehicleTriggerEntered(engine::Collider& other);

private:
    engine::Handle<Vehicle> blocker_;  // the vehicle the last blocking test stopped for, if any
};

namespace Traffic {

class Train : public Vehicle {
public:
    int carriageCount = 2;  /// Carriages an engine pulls; 0 on a carriage. Default 2.
    engine::Handle<Train> m_Engine;
    int m_CarriageIndex = 0;
    int m_MaxCarriages = 2;

    using Vehicle::Initialize;
    void Initialize(NavSection* navSection, NavConnection* destination) override;
    void RegisterVehicle(NavSection* section, bool isAdd) override;
    void OnTriggerEntered(engine::Collider& other) override;
    void SpawnCarriage(NavSection* navSection, NavConnection* destination, int carriage);
    void InitializeCarriage(NavSection* navSection, NavConnection* destination, Train* engine, int carriage,
                            int maxCarriages);
    void ForceUnregisterVehicle(NavSection* section);

    // Carriages ride the engine's track: the engine records the way it came, and each carriage
    // stands on that way its spacing times its index behind the engine, facing along it. Its
    // agent is towed there (each carriage driving its own agent cut the corners its own way,
    // drifting off the rails and from 12.6 m to 3 or 50 m apart).
    void Step() override;

    void on_destroy() override;

    static constexpr float kCarriageSpacing = 1.05f;  // along the engine's length, in its own units

private:
    static constexpr std::size_t kTrailPoints = 256;
    void RecordTrail();
    void RideTrail();
    // The point and heading `back` metres behind the engine along the way it came.
    bool PointBehind(float back, glm::vec3& at, glm::vec3& heading) const;

    // The engine's way: points at least a metre apart, newest at trail_head_, each with the
    // distance driven when it was passed.
    std::array<glm::vec4, kTrailPoints> trail_{};
    std::size_t trail_count_ = 0, trail_head_ = 0;
    float driven_ = 0.0f;
};

}  // namespace Traffic
}  // namespace Quenlor
