#include "game/parking/volume_cues.h"

#include "engine/audio/audio_source.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/parking/level_objects.h"

namespace game {

// Heard above whatever the source already plays, a little below full loudness.
constexpr float kSensorBeepVolume = 0.7f;

void parkSensor::awake() {
    audioSource = engine::Handle<engine::AudioSource>(object().get_component<engine::AudioSource>());
}

void parkSensor::on_trigger_enter(engine::Collider& /*other*/) {
    if (triggerSound.empty()) return;
    if (engine::AudioSource* source = audioSource.get()) source->play_one_shot(triggerSound, kSensorBeepVolume);
}

void qwe::on_trigger_enter(engine::Collider& other) {
    if (other.object().compare_tag("Player")) set_shown(target, true);
}

// Any collider leaving hides the target, even while the player is still inside: that is how
// the game's hint volumes have always behaved.
void qwe::on_trigger_exit(engine::Collider& /*other*/) {
    set_shown(target, false);
}

void register_volume_cues(engine::TypeRegistry& reg) {
    reg.add<parkSensor>("parkSensor").field("triggerSound", &parkSensor::triggerSound);
    reg.add<qwe>("qwe").field("target", &qwe::target);
}

}  // namespace game
