/*
 * Carries two one-shot requests and a running flag from one scene to the next, in a component on a
 * persistent object found by name. Reading never creates that object, so a flag nobody has set
 * reads false. Requests don't add up: several made before one take are answered once.
 */
#include "game/game_state/demo_run.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace game {

namespace {

constexpr const char* kHolderName = "DemoRun";

// The session's flags, on one object of the persistent scene (made on first use).
class DemoRunState : public engine::Component {
public:
    bool requested = false;
    bool running = false;
    bool watch_requested = false;
};

DemoRunState* find_state(engine::Engine& eng) {
    for (const auto& root : eng.persistent().roots()) {
        if (root->name() != kHolderName) continue;
        if (auto* s = root->get_component<DemoRunState>()) return s;
    }
    return nullptr;
}

DemoRunState& state(engine::Engine& eng) {
    if (DemoRunState* s = find_state(eng)) return *s;
    engine::SceneObject* holder = eng.create_object(kHolderName);
    // find_state searches only the persistent roots, so a holder left out of them would be missed
    // and made again on the next call.
    eng.dont_destroy_on_load(holder);
    return *holder->add_component<DemoRunState>();
}

}  // namespace

void request_demo_run(engine::Engine& eng) {
    state(eng).requested = true;
}

bool take_demo_request(engine::Engine& eng) {
    DemoRunState* s = find_state(eng);
    if (!s || !s->requested) return false;
    s->requested = false;
    return true;
}

void request_watch_run(engine::Engine& eng) {
    state(eng).watch_requested = true;
}

bool take_watch_request(engine::Engine& eng) {
    DemoRunState* s = find_state(eng);
    if (!s || !s->watch_requested) return false;
    s->watch_requested = false;
    return true;
}

bool demo_running(engine::Engine& eng) {
    const DemoRunState* s = find_state(eng);
    return s && s->running;
}

void set_demo_running(engine::Engine& eng, bool on) {
    // Switching off with no state yet changes nothing, so no holder is made for it.
    if (!on && !find_state(eng)) return;
    state(eng).running = on;
}

}  // namespace game
