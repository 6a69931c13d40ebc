/*
 * Shows the saved choices on a screen of toggles and lists, writes each change back to the
 * preference store and applies it to the running game. The store sits between the two halves: a
 * handler first saves the widget's state, then the apply step reads that key again, so the order
 * of save and apply matters. Start fills the widgets from the same keys and applies the named
 * settings once. The rules for applying stand in a free function that needs no screen; it takes
 * the scene's loader, which supplies the main camera for colour grading and the frame-rate
 * overlay.
 */
#include "game/settings/settings.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/kit/color_grading.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"
#include "game/settings/fps.h"
#include "game/settings/settings_keys.h"
#include "game/settings/settings_loader.h"

namespace game {

namespace keys = settings_keys;

namespace {

// Shows a stored state without raising the widget's change event: the screen only displays
// what is saved when it opens.
void show_toggle(const engine::Handle<engine::Toggle>& t, bool on) {
    if (engine::Toggle* toggle = t.get()) toggle->isOn = on;
}
// A stored index may not fit the list as it is now: with three options 7 shows entry 2 and -1
// shows entry 0. An empty list shows 0 and must skip the clamp, whose upper bound would be -1,
// below the lower one.
void show_dropdown(const engine::Handle<engine::Dropdown>& d, int index) {
    engine::Dropdown* drop = d.get();
    if (!drop) return;
    const int last = static_cast<int>(drop->options.size()) - 1;
    drop->value = last < 0 ? 0 : std::clamp(index, 0, last);
}

}  // namespace

// Searched afresh on each call and null in a scene without a loader, so callers have to allow for
// that.
SettingsLoader* Settings::loader() const {
    return engine().find_first<SettingsLoader>();
}

void Settings::start() {
    engine::PrefStore& prefs = engine().prefs();
    show_toggle(AmbientSound, prefs.get_int(keys::kAmbientSound) == keys::kOn);
    show_toggle(Shaft, prefs.get_int(keys::kShaft) == keys::kOn);
    show_toggle(colorGrading, prefs.get_int(keys::kColorGrading) == keys::kOn);
    show_toggle(ShowFPS, prefs.get_int(keys::kShowFPS) == keys::kOn);
    show_toggle(bloom, prefs.get_int(keys::kBloom) == keys::kOn);
    show_toggle(vSync, prefs.get_int(keys::kVSync) == keys::kOn);

    show_dropdown(qualityDrop, prefs.get_int(keys::kQuality));
    show_dropdown(resolutionDrop, prefs.get_int(keys::kResolution));
    show_dropdown(antiAliasing, prefs.get_int(keys::kAntiAliasing));
    show_dropdown(textureSampler, prefs.get_int(keys::kTextureSampler));

    // The quality level is not applied here: only a pick on the list changes it.
    for (const char* name :
         {"Resolution", "AntiAliasing", "TextureSampler", "ColorGrading", "ShowFPS", "Bloom", "vSync", "Shaft"}) {
        // Works from the store, not from the widgets filled above. "Resolution", "AntiAliasing",
        // "Bloom" and "Shaft" match no branch in apply_setting and pass through without effect.
        UpdateSettings(name);
    }
}

// The parameters are taken by value because the routine goes on after its caller has returned;
// references to the temporary strings built in the handlers would dangle after the wait.
engine::Routine Settings::save_toggle(engine::Handle<engine::Toggle> toggle, std::string key, std::string apply_name) {
    co_await engine::wait_end_of_frame();
    // Resolved only after the wait, since the toggle may have gone by the end of the frame; then
    // nothing is stored or applied.
    const engine::Toggle* t = toggle.get();
    if (!t) co_return;
    // Must come before the apply step, which takes the new state from the store and not from the
    // toggle.
    engine().prefs().set_int(key, t->isOn ? keys::kOn : keys::kOff);
    if (apply_name.empty()) {
        if (SettingsLoader* l = loader()) l->apply_ambient_sound();
    } else {
        UpdateSettings(apply_name);
    }
}

void Settings::Set_AmbientSound() {
    start_routine(save_toggle(AmbientSound, std::string(keys::kAmbientSound), ""));
}
void Settings::Set_Shaft() {
    start_routine(save_toggle(Shaft, std::string(keys::kShaft), "Shaft"));
}
void Settings::Set_colorGrading() {
    start_routine(save_toggle(colorGrading, std::string(keys::kColorGrading), "ColorGrading"));
}
void Settings::Set_ShowFPS() {
    start_routine(save_toggle(ShowFPS, std::string(keys::kShowFPS), "ShowFPS"));
}
void Settings::Set_bloom() {
    start_routine(save_toggle(bloom, std::string(keys::kBloom), "Bloom"));
}
void Settings::Set_vSync() {
    start_routine(save_toggle(vSync, std::string(keys::kVSync), "vSync"));
}

// Applies the level directly instead of going through UpdateSettings, which has no branch for
// quality. Without a renderer the pick is still stored.
void Settings::SetQualityLevel() {
    const engine::Dropdown* drop = qualityDrop.get();
    if (!drop) return;
    engine().prefs().set_int(keys::kQuality, drop->value);
    if (engine::Renderer* r = engine().renderer()) r->set_quality_level(drop->value, false);
}

// Stores the index of the entry, not its text, so reordering a list's options changes what a saved
// value means. If the list is missing the key keeps its old value, and the caller's UpdateSettings
// then works from that.
void Settings::save_dropdown(const engine::Handle<engine::Dropdown>& d, std::string_view key) {
    const engine::Dropdown* drop = d.get();
    if (!drop) return;
    engine().prefs().set_int(key, drop->value);
}

void Settings::SetResolution() {
    save_dropdown(resolutionDrop, keys::kResolution);
    UpdateSettings("Resolution");
}
void Settings::SetAntiAliasing() {
    save_dropdown(antiAliasing, keys::kAntiAliasing);
    UpdateSettings("AntiAliasing");
}
void Settings::SetTextureSampler() {
    save_dropdown(textureSampler, keys::kTextureSampler);
    UpdateSettings("TextureSampler");
}

void Settings::UpdateSettings(const std::string& name) {
    apply_setting(engine(), loader(), name);
}

// Reads its value from the store, so callers save first. A null loader only rules out the two
// camera settings; the texture limit and vertical sync need just the renderer.
void apply_setting(engine::Engine& eng, SettingsLoader* loader, std::string_view name) {
    engine::PrefStore& prefs = eng.prefs();
    engine::Renderer* renderer = eng.renderer();
    engine::Camera* main = loader ? loader->main_camera() : nullptr;
    if (name == "ColorGrading") {
        if (!main) return;
        if (auto* grading = main->object().get_component<engine::kit::ColorGrading>()) {
            grading->set_enabled(prefs.get_int(keys::kColorGrading) == keys::kOn);
        }
    } else if (name == "ShowFPS") {
        if (!main) return;
        engine::SceneObject& o = main->object();
        FPS* overlay = o.get_component<FPS>();
        // An overlay switched off and on again before its removal is complete is still found here.
        // Counting it as absent lets the "on" branch add a new one; otherwise the old one would
        // vanish and leave none.
        if (overlay && overlay->pending_destroy()) overlay = nullptr;
        if (prefs.get_int(keys::kShowFPS) == keys::kOn) {
            if (!overlay) o.add_component<FPS>();
        } else if (overlay) {
            overlay->destroy();
        }
    } else if (name == "TextureSampler") {
        if (renderer) renderer->set_texture_limit(prefs.get_int(keys::kTextureSampler));
    } else if (name == "vSync") {
        // Just the two stored states act: 3 sets a count of 1 and 0 sets a count of 0, while
        // another value leaves the count as it is.
        const int v = prefs.get_int(keys::kVSync);
        if (!renderer) return;
        if (v == keys::kOff) {
            renderer->set_vsync_count(0);
        } else if (v == keys::kOn) {
            renderer->set_vsync_count(1);
        }
    }
}

void register_settings_screen(engine::TypeRegistry& reg) {
    // The field names follow the members, not the preference keys: the field "bloom" is stored
    // under "Bloom", and "qualityDrop" under "Quality".
    reg.add<Settings>("Settings")
        .field("AmbientSound", &Settings::AmbientSound)
        .field("Shaft", &Settings::Shaft)
        .field("colorGrading", &Settings::colorGrading)
        .field("bloom", &Settings::bloom)
        .field("ShowFPS", &Settings::ShowFPS)
        .field("vSync", &Settings::vSync)
        .field("resolutionDrop", &Settings::resolutionDrop)
        .field("qualityDrop", &Settings::qualityDrop)
        .field("antiAliasing", &Settings::antiAliasing)
        .field("textureSampler", &Settings::textureSampler)
        .op("Set_AmbientSound", &Settings::Set_AmbientSound)
        .op("Set_Shaft", &Settings::Set_Shaft)
        .op("Set_colorGrading", &Settings::Set_colorGrading)
        .op("Set_ShowFPS", &Settings::Set_ShowFPS)
        .op("Set_bloom", &Settings::Set_bloom)
        .op("Set_vSync", &Settings::Set_vSync)
        .op("SetQualityLevel", &Settings::SetQualityLevel)
        .op("SetResolution", &Settings::SetResolution)
        .op("SetAntiAliasing", &Settings::SetAntiAliasing)
        .op("SetTextureSampler", &Settings::SetTextureSampler)
        .op("UpdateSettings", &Settings::UpdateSettings);
}

}  // namespace game
