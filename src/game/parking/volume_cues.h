// Two small trigger volumes of parking levels: parkSensor beeps when something enters it;
// qwe shows an object while the player is inside.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
class TypeRegistry;
}  // namespace engine

namespace game {

class parkSensor : public engine::Component {
public:
    /// Clip played once when any collider enters; "" plays nothing. [Default: ""]
    std::string triggerSound;
    /// The audio source on the same object, found at creation. [State]
    engine::Handle<engine::AudioSource> audioSource;

    void awake() override;
    void on_trigger_enter(engine::Collider& other) override;
};

class qwe : public engine::Component {
public:
    /// Shown while the player is inside; hidden when anything leaves. [Default: none]
    engine::ObjectRef target;

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};

void register_volume_cues(engine::TypeRegistry& reg);

}  // namespace game
