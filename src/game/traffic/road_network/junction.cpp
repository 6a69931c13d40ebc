/*
 * Cycles a junction's phases, which open and close wait zones and switch lamps. A Timed junction
 * advances by the clock in update and shuts its open zones at half time. An OnDemand one ignores
 * the clock and advances when a trigger fires while no train is active on the section.
 * StartSection enables phase 0 and gives the triggers their junction, without which they do
 * nothing.
 */
#include "game/traffic/road_network/junction.h"

#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_state/player_options.h"

namespace Quenlor::Traffic {

void TrafficLight::SetLight(bool input) {
    if (engine::MeshRenderer* r = Renderer.get()) {
        // Read at each change of phase (every few seconds): the player's colour-blind option.
        const bool safe =
            engine().has_prefs() && game::options::option(engine().prefs(), game::options::kColourBlind) != 0;
        const game::options::StateColours c = game::options::state_colours(safe);
        r->material().set_color("_Color", input ? c.good : c.stop);
        // A junction's lamp is seen from every street that meets there.
        if (safe) {
            marks_.build(engine(), r->object(), true);
            marks_.show(input);
        } else {
            // Clears marks left from an earlier switch if the option has been turned off since.
            marks_.hide();
        }
    }
}

void JunctionTrigger::TriggerJunction() {
    Junction* j = junction();
    if (j && !j->HasActiveTrains()) j->ChangePhase();
}

void Junction::Phase::Enable() {
    for (auto& z : positiveZones) {
        if (z) z->set_canPass(true);
    }
    for (auto& l : positiveLights) {
        if (l) l->SetLight(true);
    }
    // Closing follows opening, so a zone in both lists ends up closed. A zone in neither list
    // keeps its earlier state.
    for (auto& z : negativeZones) {
        if (z) z->set_canPass(false);
    }
    for (auto& l : negativeLights) {
        if (l) l->SetLight(false);
    }
}

void Junction::Phase::End() {
    // The lights stay green until the next phase switches them.
    for (auto& z : positiveZones) {
        if (z) z->set_canPass(false);
    }
}

void Junction::StartSection() {
    Road::StartSection();
    if (!phases.empty()) phases[0].Enable();
    for (auto& t : triggers) {
        if (t) t->set_junction(this);
    }
}

void Junction::update() {
    if (type != PhaseType::Timed || phases.empty()) return;
    m_PhaseTimer += engine().time().delta_time;
    // With the default interval of 5 s, the zones shut after 2.5 s and the next phase starts after
    // 5 s.
    if (!m_PhaseEnded && m_PhaseTimer > phaseInterval * 0.5f) EndPhase();
    if (m_PhaseTimer > phaseInterval) ChangePhase();
}

void Junction::EndPhase() {
    if (phases.empty()) return;
    m_PhaseEnded = true;
    phases[static_cast<size_t>(m_CurrentPhase)].End();
}

void Junction::ChangePhase() {
    if (phases.empty()) return;
    m_PhaseTimer = 0.0f;
    m_PhaseEnded = false;
    // Wraps at the end: with two phases, 0 goes to 1 and 1 back to 0.
    m_CurrentPhase = m_CurrentPhase + 1 >= static_cast<int>(phases.size()) ? 0 : m_CurrentPhase + 1;
    phases[static_cast<size_t>(m_CurrentPhase)].Enable();
}

void Junction::TryChangePhase() {
    if (!HasActiveTrains()) ChangePhase();
}

}  // namespace Quenlor::Traffic
