#include "game/settings/settings_loader.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "game/settings/auto_quality.h"
#include "game/settings/pref_choice.h"
#include "game/settings/settings.h"
#include "game/settings/settings_keys.h"

namespace game {

void SettingsLoader::start() {
    apply_ambient_sound();
    // The first scene of a run puts back the saved quality, volume and display.
    quality_governor(engine());
    apply_player_options(engine());
    main_camera();
    // The choices that act beyond the settings screen hold in every scene and after a restart,
    // not only once the screen has been opened again. Only choices the player has made are
    // applied: a missing key leaves the engine as it is.
    struct Saved {
        std::string_view key, name;
    };
    for (const Saved s :
         {Saved{settings_keys::kTextureSampler, "TextureSampler"}, Saved{settings_keys::kVSync, "vSync"},
          Saved{settings_keys::kColorGrading, "ColorGrading"}, Saved{settings_keys::kShowFPS, "ShowFPS"}}) {
        if (engine().prefs().has_key(s.key)) apply_setting(engine(), this, s.name);
    }
}

engine::Camera* SettingsLoader::main_camera() {
    if (!mainCamera) {
        if (engine::SceneObject* o = engine().find_with_tag("MainCamera")) {
            mainCamera = engine::Handle<engine::Camera>(o->get_component<engine::Camera>());
        }
    }
    return mainCamera.get();
}

void SettingsLoader::apply_ambient_sound() {
    engine::AudioSource* source = AmbiantSound.get();
    if (!source) return;
    if (engine().prefs().get_int(settings_keys::kAmbientSound) == settings_keys::kOn) {
        if (!source->is_playing()) source->play();
    } else {
        source->stop();
    }
}

void register_settings_loader(engine::TypeRegistry& reg) {
    reg.add<SettingsLoader>("SettingsLoader")
        .field("AmbiantSound", &SettingsLoader::AmbiantSound)
        .field("mainCamera", &SettingsLoader::mainCamera);
}

}  // namespace game
