#include "game/traffic/road_network/agent.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "game/traffic/road_network/junction.h"
#include "game/traffic/road_network/nav_section.h"
#include "game/traffic/road_network/traffic_system.h"

namespace Quenlor {

using Traffic::NavConnection;
using Traffic::NavSection;
using Traffic::TrafficSystem;
using Traffic::WaitZone;

// Looked up on first use and kept; while the handle is empty each call searches again. Null if the
// object has no nav agent.
engine::NavMeshAgent* Agent::agent() {
    if (!m_Agent) m_Agent = object().get_component<engine::NavMeshAgent>();
    return m_Agent.get();
}

void Agent::set_speed(float s) {
    m_Speed = s;
    if (engine::NavMeshAgent* a = agent()) a->set_speed(s);
}

TrafficSystem* Agent::traffic_system() {
    if (!traffic_) traffic_ = engine::Handle<TrafficSystem>(engine().find_first<TrafficSystem>());
    return traffic_.get();
}

void Agent::Initialize() {
    engine::NavMeshAgent* a = agent();
    if (a) a->set_enabled(true);
    set_speed(TrafficSystem::GetAgentSpeedFromKPH(maxSpeed));
    TrafficSystem* traffic = traffic_system();
    m_Destination = traffic ? traffic->GetPedestrianDestination() : nullptr;
    if (m_Destination) destination_point_ = m_Destination->transform().position();
    if (a && m_Destination) a->set_destination(destination_point_);
}

void Agent::Step() {
    AgentStep(true);
}

void Agent::AgentStep(bool pedestrian) {
    engine::NavMeshAgent* a = agent();
    if (!a || !a->is_on_nav_mesh()) return;
    // The stop check comes before the zone is asked again, so it sees the waiting flag as the last
    // step or trigger left it. A zone that opens now therefore takes effect on the next step.
    if (CheckStop()) a->stop();
    CheckWaitZone();
    if (pedestrian) TestDestination();
}

// Clears the flag once the zone lets agents pass, but keeps the zone itself, because
// CheckOppositeWAitZone still compares against it afterwards.
void Agent::CheckWaitZone() {
    if (m_IsWaiting && m_CurrentWaitZone) m_IsWaiting = !m_CurrentWaitZone->canPass();
}

void Agent::TestDestination() {
    if (!m_Destination) return;
    if (glm::distance(object().transform().position(), destination_point_) >= 1.0f) return;
    TrafficSystem* traffic = traffic_system();
    if (!traffic) return;
    m_Destination = traffic->GetPedestrianDestination();
    if (!m_Destination) return;
    destination_point_ = m_Destination->transform().position();
    agent()->set_destination(destination_point_);
}

// True for the partner of the zone entered last. If zone B names A as its opposite, a pedestrian
// who entered A and then reaches B is not held again there, and A stays the current zone.
bool Agent::CheckOppositeWAitZone(WaitZone* waitZone) const {
    return waitZone && waitZone->opposite && waitZone->opposite.get() == m_CurrentWaitZone.get();
}

void Agent::OnTriggerEntered(engine::Collider& other) {
    AgentTriggerEntered(other, true);
}

void Agent::AgentTriggerEntered(engine::Collider& other, bool pedestrian) {
    if (other.object().tag() != "WaitZone") return;
    WaitZone* zone = other.object().get_component<WaitZone>();
    if (!zone || zone->type != type) return;
    if (pedestrian && CheckOppositeWAitZone(zone)) return;
    // The zone is remembered even when it can be passed at once; the waiting flag is set only if
    // it is closed.
    m_CurrentWaitZone = zone;
    if (!zone->canPass()) m_IsWaiting = true;
}

// Vehicle ---------------------------------------------------------------------------------

void Vehicle::Initialize(NavSection* navSection, NavConnection* destination) {
    m_CurrentNavSection = navSection;
    RegisterVehicle(navSection, true);
    m_CurrentOutConnection = destination;
    engine::NavMeshAgent* a = agent();
    if (a) a->set_enabled(true);
    const int limit = navSection ? navSection->speedLimit : maxSpeed;
    // The lower of the section's limit and the vehicle's own maximum counts: a limit of 50 and a
    // maximum of 80 give 50. Without a section the vehicle's own maximum is used.
    set_speed(TrafficSystem::GetAgentSpeedFromKPH(std::min(limit, maxSpeed)));
    if (a && destination) a->set_destination(destination->object().transform().position());
}

void Vehicle::RegisterVehicle(NavSection* section, bool isAdd) {
    if (section) section->RegisterVehicle(this, isAdd);
}

void Vehicle::Step() {
    engine::NavMeshAgent* a = agent();
    if (a && a->is_on_nav_mesh()) {
        // A vehicle that stands on the connection it was heading for takes its section: its
        // trigger may have been entered before the one of the section the vehicle was leaving
        // (the two overlap round a small junction), and the vehicle then stood there for ever.
        NavConnection* out = m_CurrentOutConnection.get();
        if (out && !a->towed() && a->has_arrived() && out->navSection() &&
            out->navSection() != m_CurrentNavSection.get())
            SwitchRoad(out);
        m_Blocked = CheckBlocked();
        if (m_Blocked && GoesFirstOutOfALock()) m_Blocked = false;
    }
    AgentStep(false);
}

namespace {
// Of vehicles locked in a ring, the one in a junction goes before one outside it, else the
// older one.
bool goes_before(const Vehicle& a, const Vehicle& b) {
    const bool in_a = dynamic_cast<const Traffic::Junction*>(a.m_CurrentNavSection.get()) != nullptr;
    const bool in_b = dynamic_cast<const Traffic::Junction*>(b.m_CurrentNavSection.get()) != nullptr;
    if (in_a != in_b) return in_a;
    return a.object().id().index < b.object().id().index;
}
}  // namespace

bool Vehicle::GoesFirstOutOfALock() const {
    // Vehicles whose rays see each other in a ring would all stand for ever: two turning
    // across each other's nose in a junction, or three or four round its middle, each blocked
    // by the next. One of the ring drives on; it pushes past and the ring opens.
    constexpr int kLongestRing = 8;
    const Vehicle* first = this;
    const Vehicle* v = this;
    for (int hop = 0; hop < kLongestRing; ++hop) {
        const Vehicle* next = v->blocker_.get();
        if (!next || next == v || !next->m_Blocked) return false;
        if (next == this) return first == this;
        if (goes_before(*next, *first)) first = next;
        v = next;
    }
    return false;
}

bool Vehicle::CheckBlocked() {
    engine::PhysicsWorld* physics = engine().physics();
    if (!physics || !front) return false;
    // The rule: the first of the three probes whose unlimited ray hits anything decides, by the
    // distance from `front` to that hit and the hit object's tag. Long rays cross the whole
    // scene, so each probe first casts only as far as a blocking hit could lie; the unlimited
    // casts are needed only to confirm that the earlier probes hit nothing at all, which is
    // asked only when a later probe finds a blocking object.
    const glm::vec3 d = object().transform().forward();
    const glm::vec3 from = front->transform().position();
    const engine::SceneObject* probes[3] = {front.get(), front2.get(), front3.get()};
    glm::vec3 origins[3] = {from, from, from};
    float reaches[3] = {0.0f, 0.0f, 0.0f};
    // The short casts look up the broad phase once for all three probes (a batch); the
    // unlimited confirming casts reach beyond it and are cast as usual.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    // Example: with a blocked distance of 5 and a side probe 2 away from `front`, the reach is 7.
    // A hit 7 from that probe is at least 7 - 2 = 5 from `front` and so cannot block.
    for (int i = 0; i < 3; ++i) {
        if (!probes[i]) continue;
        if (i > 0) origins[i] = probes[i]->transform().position();
        // A hit farther than this from the probe lies at least m_BlockedDistance from `front`.
        reaches[i] = m_BlockedDistance + glm::distance(origins[i], from);
        const glm::vec3 end = origins[i] + d * reaches[i];
        lo = glm::min(lo, glm::min(origins[i], end));
        hi = glm::max(hi, glm::max(origins[i], end));
    }
    // The box is still inverted, from infinity to minus infinity, if no probe has widened it. The
    // negated comparison also leaves on NaN, before a batch is opened.
    if (!(lo.x <= hi.x)) return false;
    // A ray along one axis can give a box without thickness in the other directions; the pad
    // widens it on every side.
    const glm::vec3 pad(0.01f);
    physics->begin_ray_batch(lo - pad, hi + pad, engine::layers::kDefaultRaycastMask, nullptr);
    // The loop below returns from several places, and the destructor closes the batch on each of
    // them.
    struct EndBatch {
        engine::PhysicsWorld* world;
        ~EndBatch() { world->end_ray_batch(); }
    } end_batch{physics};
    engine::RaycastHit hit;
    // Cleared before the casts so that a vehicle from an earlier step cannot take part in the lock
    // test.
    blocker_.reset();
    for (int i = 0; i < 3; ++i) {
        if (!probes[i]) continue;
        if (!physics->raycast(origins[i], d, hit, reaches[i])) continue;
        if (!hit.object) return false;
        const std::string& tag = hit.object->tag();
        // A hit that does not block settles the answer without confirming casts: anything an
        // earlier probe might hit beyond its reach is too far from `front` to block, so the result
        // is false either way.
        const bool blocks =
            glm::distance(from, hit.point) < m_BlockedDistance && (tag == "Gib" || tag == "Unit" || tag == "Player");
        // This probe's first hit decides only if every earlier probe hits nothing at all.
        if (!blocks) return false;
        // Kept aside because the confirming casts write into the same `hit`.
        engine::SceneObject* by = hit.object;
        for (int k = 0; k < i; ++k) {
            if (probes[k] && physics->raycast(origins[k], d, hit)) return false;
        }
        // Something without a Vehicle component, such as a pedestrian, leaves `blocker_` empty:
        // the way is blocked all the same, but no lock can be found and this vehicle waits.
        blocker_ = by->get_component<Vehicle>();
        return true;
    }
    return false;
}

void Vehicle::OnTriggerEntered(engine::Collider& other) {
    VehicleTriggerEntered(other);
}

void Vehicle::VehicleTriggerEntered(engine::Collider& other) {
    if (other.object().tag() == "RoadConnection") {
        // Connections of the section the vehicle is already on are ignored; only one that belongs
        // to another section switches the road.
        NavConnection* c = other.object().get_component<NavConnection>();
        if (c && c->navSection() && c->navSection() != m_CurrentNavSection.get()) SwitchRoad(c);
    }
    // Passing false leaves out the opposite-zone exception, so a vehicle also heeds the partner of
    // its last zone.
    AgentTriggerEntered(other, false);
}

void Vehicle::SwitchRoad(NavConnection* newConnection) {
    // Has to come before m_CurrentNavSection is overwritten, or the old section could no longer be
    // told. The new section is used unchecked below, since the caller has made sure that the
    // connection has one.
    RegisterVehicle(m_CurrentNavSection.get(), false);
    NavSection* next = newConnection->navSection();
    set_speed(TrafficSystem::GetAgentSpeedFromKPH(std::min(next->speedLimit, maxSpeed)));
    m_CurrentNavSection = next;
    RegisterVehicle(next, true);
    // If the connection offers no way out, the nav agent keeps the destination it had.
    m_CurrentOutConnection = newConnection->GetOutConnection();
    if (m_CurrentOutConnection && agent())
        agent()->set_destination(m_CurrentOutConnection->object().transform().position());
}

void Vehicle::on_destroy() {
    if (NavSection* s = m_CurrentNavSection.get()) s->Forget(this);
}

// Train -----------------------------------------------------------------------------------

namespace Traffic {

void Train::Initialize(NavSection* navSection, NavConnection* destination) {
    // Lays the trail from the farthest point to the engine. With 2 carriages and a spacing of 10
    // the points lie 20, 10 and 0 behind it, with driven distances 0, 10 and 20, and the head ends
    // on index 2. The index does not wrap here, so carriageCount + 1 points must fit into
    // kTrailPoints.
    if (m_CarriageIndex == 0) {
        // The carriages start in a line straight behind the engine: the first of its way.
        const float spacing = kCarriageSpacing * transform().lossy_scale().z;
        const glm::vec3 back = -transform().forward();
        trail_count_ = 0;
        driven_ = 0.0f;
        for (int k = carriageCount; k >= 0; --k) {
            trail_head_ = trail_count_;
            trail_[trail_head_] = glm::vec4(transform().position() + back * (spacing * static_cast<float>(k)), driven_);
            ++trail_count_;
            if (k > 0) driven_ += spacing;
        }
    }
    // Numbering starts at 1 because index 0 marks the engine; the last carriage has the index
    // carriageCount, by which the section and junction rules recognise the end of the train.
    for (int k = 1; k <= carriageCount; ++k) SpawnCarriage(navSection, destination, k);
    Vehicle::Initialize(navSection, destination);
}

void Train::Step() {
    // The engine records after its step. A carriage first takes its place on the trail, so that
    // its obstacle check starts from there.
    if (m_CarriageIndex == 0) {
        Vehicle::Step();
        RecordTrail();
    } else {
        RideTrail();
        Vehicle::Step();
    }
}

void Train::RecordTrail() {
    const glm::vec3 here = transform().position();
    const float step = trail_count_ > 0 ? glm::distance(glm::vec3(trail_[trail_head_]), here) : 0.0f;
    // Points closer than 1 unit to the last one are skipped without being lost: at 0.4 a step in a
    // straight line the third step measures 1.2 and is recorded.
    if (trail_count_ > 0 && step < 1.0f) return;
    driven_ += step;
    // The buffer is a ring: after its last slot the head returns to 0 and overwrites the oldest
    // point.
    trail_head_ = trail_count_ == 0 ? 0 : (trail_head_ + 1) % kTrailPoints;
    trail_[trail_head_] = glm::vec4(here, driven_);
    trail_count_ = std::min(trail_count_ + 1, kTrailPoints);
}

bool Train::PointBehind(float back, glm::vec3& at, glm::vec3& heading) const {
    if (trail_count_ == 0) return false;
    // From the engine itself back along the recorded points.
    glm::vec3 newer = transform().position();
    // Each segment uses up part of the distance. If the engine is 0.5 past the newest point, with
    // points 1 apart, a distance of 2 leaves 1.5, then 0.5, and ends halfway along the third
    // segment.
    float left = back;
    for (std::size_t i = 0; i < trail_count_; ++i) {
        // Adding kTrailPoints before taking off `i` keeps the unsigned index from going below
        // zero: with 8 slots, head 1 and i = 3 the result is slot 6.
        const glm::vec3 older(trail_[(trail_head_ + kTrailPoints - i) % kTrailPoints]);
        const glm::vec3 d = newer - older;
        const float len = glm::length(d);
        // An engine standing on its newest point gives a segment of no length, which has no
        // direction and must not be divided by; `heading` then keeps its earlier value.
        if (len > 1e-4f) {
            heading = d / len;
            if (left <= len) {
                at = newer - heading * left;
                return true;
            }
            left -= len;
        }
        newer = older;
    }
    at = newer;  // the way recorded so far is shorter: its oldest point
    return true;
}

void Train::RideTrail() {
    const Train* engine_train = m_Engine.get();
    if (!engine_train) return;
    const float spacing = kCarriageSpacing * engine_train->transform().lossy_scale().z;
    // The engine's own direction is the fallback for a trail whose segments are all too short to
    // give one.
    glm::vec3 at, heading = engine_train->transform().forward();
    if (!engine_train->PointBehind(spacing * static_cast<float>(m_CarriageIndex), at, heading)) return;
    if (engine::NavMeshAgent* a = agent()) a->set_towed(true);
    engine::Transform& t = transform();
    t.set_position(at);
    // Drops the slope so that the carriage turns about the vertical only. A heading that was
    // purely vertical has no length left and cannot be normalised, so the rotation then stays.
    heading.y = 0.0f;
    if (glm::dot(heading, heading) > 1e-8f) t.set_rotation(engine::look_rotation(glm::normalize(heading)));
}

void Train::SpawnCarriage(NavSection* navSection, NavConnection* destination, int carriage) {
    TrafficSystem* traffic = traffic_system();
    if (!traffic || traffic->trainCarriagePrefab.empty()) return;
    const engine::Transform& t = object().transform();
    const glm::vec3 at = t.transform_point({0.0f, 0.0f, -kCarriageSpacing * static_cast<float>(carriage)});
    engine::SceneObject* copy =
        engine().scenes().instantiate(traffic->trainCarriagePrefab, at, t.rotation(), &object());
    if (!copy) return;
    copy->transform().set_local_scale({1, 1, 1});
    if (Train* c = copy->get_component<Train>())
        c->InitializeCarriage(navSection, destination, this, carriage, carriageCount);
}

void Train::InitializeCarriage(NavSection* navSection, NavConnection* destination, Train* engineTrain, int carriage,
                               int maxCarriages) {
    // These fields must be set before Initialize: with the index still 0 the carriage would lay a
    // trail and register as an engine. The short blocked distance lets only an obstacle less than
    // 0.1 from its front hold it.
    m_Engine = engineTrain;
    m_BlockedDistance = 0.1f;
    m_CarriageIndex = carriage;
    m_MaxCarriages = maxCarriages;
    Initialize(navSection, destination);
}

// A train with carriages counts as one entry, its engine, from the engine's arrival until the last
// carriage leaves. With 3 carriages the engine adds itself, 1 and 2 change nothing, and 3 removes
// the engine.
void Train::RegisterVehicle(NavSection* section, bool isAdd) {
    if (!section) return;
    if (isAdd) {
        if (m_CarriageIndex == 0) section->RegisterVehicle(this, true);
    } else if (m_CarriageIndex == m_MaxCarriages && m_CarriageIndex != 0 && m_Engine) {
        section->RegisterVehicle(m_Engine.get(), false);
    }
}

// Goes round the last-carriage rule and removes this very object at once, so it has to be called
// on the engine, the one that is registered.
void Train::ForceUnregisterVehicle(NavSection* section) {
    if (section) section->RegisterVehicle(this, false);
}

void Train::OnTriggerEntered(engine::Collider& other) {
    if (other.object().tag() == "TrainJunction") {
        if (JunctionTrigger* trigger = other.object().get_component<JunctionTrigger>()) {
            // The junction is triggered once at each end of the passage: by the engine at an Enter
            // trigger and by the last carriage at an Exit trigger. Carriages in between trigger
            // neither.
            const bool engine_enters = m_CarriageIndex == 0 && trigger->type == JunctionTrigger::TriggerType::Enter;
            const bool last_leaves = m_CarriageIndex != 0 && m_CarriageIndex == m_MaxCarriages &&
                                     trigger->type == JunctionTrigger::TriggerType::Exit;
            if (engine_enters || last_leaves) trigger->TriggerJunction();
        }
    }
    VehicleTriggerEntered(other);
}

void Train::on_destroy() {
    // Only an engine is ever registered; a carriage leaves nothing behind.
    if (m_CarriageIndex == 0) Vehicle::on_destroy();
}

}  // namespace Traffic
}  // namespace Quenlor
