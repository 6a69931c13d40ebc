/*
 * Steps a chain of trigger markers: CheckpointManager keeps an index into its list, shows the
 * object at that index and hands it to the car's Guidance as target. A Checkpoint finds its
 * manager in awake, pulses its height through a timer routine plus update, and calls
 * NextCheckpoint when the player drives in. That call hides the chain and shows the following
 * marker, or opens the end objects once none is left.
 */
#include "game/parking/checkpoint.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/game_state/guidance.h"

namespace game {

void CheckpointManager::awake() {
    start_routine(CreationSequence());
}

// nullptr stands for an index outside the chain as well as for an entry without an object; callers
// treat both as having no next checkpoint.
engine::SceneObject* CheckpointManager::checkpoint_at(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(checkpoints.size())) return nullptr;
    return checkpoints[static_cast<std::size_t>(index)].get();
}

void CheckpointManager::hide_all() {
    for (const auto& c : checkpoints) {
        if (engine::SceneObject* o = c.get()) o->set_active(false);
    }
}

void CheckpointManager::show_at_end(bool shown) {
    for (const auto& o : openAtEnd) {
        if (engine::SceneObject* obj = o.get()) obj->set_active(shown);
    }
}

engine::Routine CheckpointManager::CreationSequence() {
    hide_all();
    // The end objects stay hidden while there is a checkpoint to reach; an empty chain opens them
    // at once, since no marker could do it later.
    show_at_end(checkpoint_at(currentCheckpoint) == nullptr);
    if (engine::SceneObject* first = checkpoint_at(0)) first->set_active(true);
    co_await engine::wait_end_of_frame();
    engine::SceneObject* car = engine().find_with_tag("Player");
    Guidance* found = car ? car->get_component<Guidance>() : nullptr;
    fLight = engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(found));
    Guidance* indicators = guidance();
    if (!indicators) {
        engine::log::warning("CheckpointManager: the object tagged \"Player\" has no FlashLight; no guidance");
        co_return;
    }
    engine::SceneObject* next = checkpoint_at(currentCheckpoint);
    if (!next) {
        engine::log::warning("CheckpointManager: checkpoint " + std::to_string(currentCheckpoint) +
                             " is not in the chain; no guidance");
        co_return;
    }
    indicators->SetTarget(next);
    indicators->set_guiding(true);
}

Guidance* CheckpointManager::guidance() const {
    return dynamic_cast<Guidance*>(fLight.get());
}

void CheckpointManager::NextCheckpoint() {
    // The index stops at the list's size: with three checkpoints it goes 0, 1, 2, 3, and 3 lies
    // outside the chain, so the end objects open.
    if (currentCheckpoint < static_cast<int32_t>(checkpoints.size())) ++currentCheckpoint;
    hide_all();
    engine::SceneObject* next = checkpoint_at(currentCheckpoint);
    if (!next) {
        show_at_end(true);
        return;
    }
    next->set_active(true);
    if (Guidance* indicators = guidance()) indicators->SetTarget(next);
}

void Checkpoint::awake() {
    engine::SceneObject* parent = object().parent();
    man = engine::Handle<CheckpointManager>(parent ? parent->get_component_in_parent<CheckpointManager>() : nullptr);
    if (!man) engine::log::warning("Checkpoint '" + object().name() + "': no CheckpointManager among its parents");
}

void Checkpoint::start() {
    // Starting from the present height keeps the marker still until Pulse picks its first target
    // after delayTime.
    sizeTemp = transform().local_scale().y;
    start_routine(Pulse());
}

engine::Routine Checkpoint::Pulse() {
    for (;;) {
        co_await engine::wait_seconds(delayTime);
        state = !state;
        sizeTemp = state ? maxSize : minSize;
    }
}

void Checkpoint::update() {
    glm::vec3 scale = transform().local_scale();
    // The cap at 1 keeps a long frame from overshooting: at speed 7, a 0.02 s frame covers 14 % of
    // the gap, while 0.2 s would give 1.4.
    const float t = std::min(speed * engine().time().delta_time, 1.0f);
    scale.y += (sizeTemp - scale.y) * t;
    transform().set_local_scale(scale);
}

void Checkpoint::on_trigger_enter(engine::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    if (CheckpointManager* m = man.get()) m->NextCheckpoint();
    // The marker also turns itself off, so it disappears even without a manager.
    object().set_active(false);
}

void register_checkpoints(engine::TypeRegistry& reg) {
    reg.add<CheckpointManager>("CheckpointManager")
        .field("currentCheckpoint", &CheckpointManager::currentCheckpoint)
        .field("checkpoints", &CheckpointManager::checkpoints)
        .field("openAtEnd", &CheckpointManager::openAtEnd)
        .op("NextCheckpoint", &CheckpointManager::NextCheckpoint);
    reg.add<Checkpoint>("Checkpoint")
        .field("maxSize", &Checkpoint::maxSize)
        .field("minSize", &Checkpoint::minSize)
        .field("delayTime", &Checkpoint::delayTime)
        .field("speed", &Checkpoint::speed)
        .field("sizeTemp", &Checkpoint::sizeTemp)
        .state()
        .field("state", &Checkpoint::state)
        .state();
}

}  // namespace game
