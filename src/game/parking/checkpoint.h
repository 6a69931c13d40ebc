// A chain of checkpoints driven through in order, one shown at a time, while the car's
// guidance indicators blink towards the next one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Guidance;

class CheckpointManager : public engine::Component {
public:
    /// Index of the checkpoint to reach next. [Limit: >= 0] [Default: 0]
    int32_t currentCheckpoint = 0;
    /// The checkpoints in driving order. [Default: none]
    std::vector<engine::ObjectRef> checkpoints;
    /// Guidance indicators of the player car, found after the first frame. [State]
    engine::Handle<engine::Component> fLight;
    /// Objects hidden until the last checkpoint is reached: a bay's sensor volumes, so that a
    /// level with a chain parks only after the whole chain was driven. [Default: empty]
    std::vector<engine::ObjectRef> openAtEnd;

    void awake() override;
    // A checkpoint was reached: the next one is shown and guided to; after the last one none
    // is shown and the indicators keep their last target.
    void NextCheckpoint();

private:
    engine::Routine CreationSequence();
    // The checkpoint at `index`, or nullptr outside the chain.
    engine::SceneObject* checkpoint_at(int64_t index) const;
    void hide_all();
    void show_at_end(bool shown);
    Guidance* guidance() const;
};

class Checkpoint : public engine::Component {
public:
    /// Large target height (local y scale) of the pulsing marker. [Default: 4]
    float maxSize = 4.0f;
    /// Small target height. [Default: 1.4]
    float minSize = 1.4f;
    /// Seconds between two target switches. [Units: s] [Limit: > 0] [Default: 0.3]
    float delayTime = 0.3f;
    /// Easing rate toward the target height. [Units: 1/s] [Limit: >= 0] [Default: 7]
    float speed = 7.0f;
    /// Current target height. [State]
    float sizeTemp = 0.0f;
    /// Which target was chosen last (true: maxSize). [State]
    bool state = false;
    /// The manager among the marker's parents. [State]
    engine::Handle<CheckpointManager> man;

    void awake() override;
    void start() override;
    void update() override;
    void on_trigger_enter(engine::Collider& other) override;

private:
    engine::Routine Pulse();
};

void register_checkpoints(engine::TypeRegistry& reg);

}  // namespace game
