// Junctions: road sections that cycle phases opening and closing wait zones and switching
// lights, on a timer (street crossings) or when a train passes their triggers (level
// crossings).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_state/lamp_marks.h"
#include "game/traffic/road_network/agent.h"
#include "game/traffic/road_network/nav_section.h"

namespace engine {
class MeshRenderer;
}

namespace Quenlor::Traffic {

class Junction;

class TrafficLight : public engine::Component {
public:
    engine::Handle<engine::MeshRenderer> Renderer;  /// The lamp.

    // Green when `input`, red otherwise; with the colour-blind-safe option blue or orange and a
    // tick or a cross over the lamp.
    void SetLight(bool input);
    const game::LampMarks& marks() const { return marks_; }

private:
    game::LampMarks marks_;
};

// A trigger volume tagged "TrainJunction" that reports passing trains to its junction.
class JunctionTrigger : public engine::Component {
public:
    enum class TriggerType : int32_t { Enter = 0, Exit = 1 };
    TriggerType type = TriggerType::Enter;  /// Which end of the train it answers to.
    engine::Handle<Junction> m_Junction;    // set by the junction at start

    Junction* junction() const { return m_Junction.get(); }
    void set_junction(Junction* j) { m_Junction = j; }
    void TriggerJunction();
};

class Junction : public Road {
public:
    enum class PhaseType : int32_t { Timed = 0, OnDemand = 1 };
    struct Phase {
        std::vector<engine::Handle<WaitZone>> positiveZones;
        std::vector<engine::Handle<WaitZone>> negativeZones;
        std::vector<engine::Handle<TrafficLight>> positiveLights;
        std::vector<engine::Handle<TrafficLight>> negativeLights;
        void Enable();
        void End();
    };

    PhaseType type = PhaseType::Timed;                      /// How phases change. Default Timed.
    std::vector<Phase> phases;                              /// The phases, in cycle order.
    std::vector<engine::Handle<JunctionTrigger>> triggers;  /// Train triggers of this crossing.
    float phaseInterval = 5.0f;                             /// Timed: seconds per phase. [Units: s] Default 5.
    float m_PhaseTimer = 0.0f;
    bool m_PhaseEnded = false;
    int m_CurrentPhase = 0;

    void update() override;
    void ChangePhase();
    void TryChangePhase();
    void EndPhase();

protected:
    void StartSection() override;
};

}  // namespace Quenlor::Traffic
