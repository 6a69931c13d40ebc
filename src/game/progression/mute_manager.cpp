/*
 * Keeps three things in step: the isMuted flag, the audio system's paused state and the saved
 * preference. Both start and MutePressed set the flag first and then push it out through apply.
 */
#include "game/progression/mute_manager.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/pack.h"

namespace game {
namespace {
constexpr int kMutedValue = 1;
}  // namespace

void MuteManager::start() {
    // Overwrites any configured isMuted; only a stored 1 counts as muted.
    isMuted = engine().prefs().get_int(keys::kMuted) == kMutedValue;
    apply();
}

void MuteManager::MutePressed() {
    isMuted = !isMuted;
    apply();
    engine().prefs().set_int(keys::kMuted, isMuted ? kMutedValue : 0);
}

void MuteManager::apply() const {
    engine().audio().set_paused(isMuted);
}

void register_mute_manager(engine::TypeRegistry& reg) {
    reg.add<MuteManager>("MuteManager")
        .field("isMuted", &MuteManager::isMuted)
        .op("MutePressed", &MuteManager::MutePressed);
}

}  // namespace game
