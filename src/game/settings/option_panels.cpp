/*
 * Carries option-menu choices between widgets, saved preferences, the renderer and the audio
 * mixer. When they start, the panels with lists read what was saved and show it, some also
 * applying it; later the methods registered as operations apply a new choice, and either they or
 * change listeners save it. ayarlar and saveDrop keep their quality entry under the same
 * preference key, while gga uses another constant. grafikayari and kaliteAyari work from quality
 * names instead and do not save the level.
 */
#include "game/settings/option_panels.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_pipeline.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game/settings/settings_keys.h"

namespace game {

namespace keys = settings_keys;

namespace {

constexpr int kDefaultQualityEntry = 3;  // what the panel shows on a first start
constexpr float kDefaultVolume = 1.0f;   // the slider's value on a first start

// Shows an entry without raising the list's change event (opening a panel changes nothing).
void show_entry(engine::Dropdown* drop, int index) {
    if (!drop) return;
    // Converted to int before subtracting, so an empty list gives -1 and is caught; clamp needs a
    // high bound that is not below the low one. With three entries, an index of 7 shows entry 2.
    const int last = static_cast<int>(drop->options.size()) - 1;
    drop->value = last < 0 ? 0 : std::clamp(index, 0, last);
}

}  // namespace

// --- ayarlar -----------------------------------------------------------------------------------

std::string ayarlar::mode_label(const engine::DisplayMode& m) {
    return std::to_string(m.width) + "x" + std::to_string(m.height) + " " + std::to_string(m.refresh_rate) + "Hz";
}

// Listeners are attached here, before start fills the resolution list. A saved 1 means full
// screen; the toggle is set from it, but the renderer is not called.
void ayarlar::awake() {
    engine::PrefStore& prefs = engine().prefs();
    screenInt = prefs.get_int(keys::kToggleState);
    if (engine::Toggle* t = fullScreenToggle.get()) {
        if (screenInt == 1) {
            isFullScreen = true;
            t->set_is_on(true);
        } else {
            t->set_is_on(false);
        }
    } else if (screenInt == 1) {
        isFullScreen = true;
    }
    // Each write is its own transaction, so it is on disk as soon as the call returns.
    if (engine::Dropdown* d = resolutionDropDown.get()) {
        // What is saved is the position in the list, not the width and height, so it names the
        // same mode only while the list keeps its order.
        d->add_listener(this, [this](int v) { engine().prefs().set_int(keys::kResolutionOption, v); });
    }
    if (engine::Dropdown* d = qualityDropDown.get()) {
        d->add_listener(this, [this](int v) { engine().prefs().set_int(keys::kOptionValue, v); });
    }
}

void ayarlar::start() {
    engine::PrefStore& prefs = engine().prefs();
    if (engine::Slider* s = volSlider.get()) {
        s->value = std::clamp(prefs.get_float(keys::kMVolume, kDefaultVolume), s->minValue, s->maxValue);
    }
    // The mixer's fallback is 0, not kDefaultVolume, and its value is not clamped to the slider's
    // range.
    if (engine::AudioMixer* m = volMixer.get()) m->SetFloat("volume", prefs.get_float(keys::kMVolume, 0.0f));
    show_entry(qualityDropDown.get(), prefs.get_int(keys::kOptionValue, kDefaultQualityEntry));

    engine::Renderer* r = engine().renderer();
    resolutions = r ? r->display_modes() : std::vector<engine::DisplayMode>{};
    const engine::DisplayMode current = r ? r->current_display_mode() : engine::DisplayMode{};
    int current_index = 0;
    std::vector<std::string> labels;
    labels.reserve(resolutions.size());
    for (size_t i = 0; i < resolutions.size(); ++i) {
        labels.push_back(mode_label(resolutions[i]));
        if (resolutions[i] == current) current_index = static_cast<int>(i);  // the last match wins
    }
    if (engine::Dropdown* d = resolutionDropDown.get()) {
        d->clear_options();
        d->add_options(labels);
        // has_key tells a saved entry 0 from nothing saved; only in the second case is the current
        // mode shown.
        const int shown =
            prefs.has_key(keys::kResolutionOption) ? prefs.get_int(keys::kResolutionOption) : current_index;
        show_entry(d, shown);
    }
}

// Indexes the list built in start, which has the same order as the labels, so a dropdown entry can
// be passed straight in. The window or full-screen state stays as it is.
void ayarlar::SetResolution(int resolutionIndex) {
    if (resolutionIndex < 0 || static_cast<size_t>(resolutionIndex) >= resolutions.size()) {
        engine::log::warning("ayarlar: no resolution " + std::to_string(resolutionIndex) +
                             " in the list; nothing changed");
        return;
    }
    engine::Renderer* r = engine().renderer();
    if (!r) return;
    const engine::DisplayMode& m = resolutions[static_cast<size_t>(resolutionIndex)];
    r->set_resolution(m.width, m.height, r->fullscreen());
}

void ayarlar::ChangeScene() {
    engine().scenes().load_scene("Level");
}

// The volume is saved even without a mixer; start reads the same key back.
void ayarlar::ChangeVol(float volume) {
    engine().prefs().set_float(keys::kMVolume, volume);
    if (engine::AudioMixer* m = volMixer.get()) m->SetFloat("volume", volume);
}

// Applies the level without saving it; the listener added in awake saves the entry.
void ayarlar::SetQuality(int qualityIndex) {
    if (engine::Renderer* r = engine().renderer()) r->set_quality_level(qualityIndex, true);
}

void ayarlar::SetFullscreen(bool full) {
    if (engine::Renderer* r = engine().renderer()) r->set_fullscreen(full);
    engine().prefs().set_int(keys::kToggleState, full ? 1 : 0);
}

// --- saveDrop ----------------------------------------------------------------------------------

void saveDrop::awake() {
    // The list is taken from this same object; without one the handle stays empty and start does
    // nothing, since show_entry accepts null.
    _dropdown = engine::Handle<engine::Dropdown>(object().get_component<engine::Dropdown>());
    if (engine::Dropdown* d = _dropdown.get()) {
        d->add_listener(this, [this](int v) { engine().prefs().set_int(keys::kOptionValue, v); });
    }
}

void saveDrop::start() {
    show_entry(_dropdown.get(), engine().prefs().get_int(keys::kOptionValue));
}

// --- gga ---------------------------------------------------------------------------------------

void gga::switch_pipeline(int level) const {
    engine::Renderer* r = engine().renderer();
    if (!r) return;
    const engine::RenderPipelineAsset* asset = nullptr;
    if (level == 0 || level == 1) {
        asset = lQuality.get();
    } else if (level == 2 || level == 3) {
        asset = mQuality.get();
    } else if (level == 4 || level == 5) {
        asset = hQuality.get();
    }
    // The band's configuration, as the level draws it (the lower level of a band more cheaply).
    if (asset) r->set_pipeline(engine::Renderer::level_config(level, asset->config()));
}

void gga::start() {
    engine::PrefStore& prefs = engine().prefs();
    v_quality = prefs.get_int(keys::kQuality);
    v_humanbot = prefs.get_int(keys::kHumanBot);
    // Only the shown entry is clamped. A saved 5 in a list of three shows entry 2, while level 5
    // is what the renderer and switch_pipeline get.
    show_entry(quality.get(), v_quality);
    if (engine::Renderer* r = engine().renderer()) r->set_quality_level(v_quality, false);
    switch_pipeline(v_quality);
    // Values other than 0 and 1 show as 0; the field and the preference keep what was read.
    show_entry(humanbot.get(), v_humanbot == 0 || v_humanbot == 1 ? v_humanbot : 0);
}

void gga::SetQuality(int qualityIndex) {
    if (engine::Renderer* r = engine().renderer()) r->set_quality_level(qualityIndex, false);
    engine().prefs().set_int(keys::kQuality, qualityIndex);
    switch_pipeline(qualityIndex);
}

// Only saves the choice; start picks it up the next time.
void gga::SetHumanBot(int hbIndex) {
    engine().prefs().set_int(keys::kHumanBot, hbIndex);
}

// --- grafikayari, kaliteAyari ------------------------------------------------------------------

void grafikayari::start() {
    engine().prefs().set_int(keys::kCurrentAA, currentAA);
}

void grafikayari::SetQuality(const std::string& Name) {
    // -1 stands for an unknown name; the comparison is exact, so "low" changes nothing.
    int level = -1;
    if (Name == "Low") {
        level = 0;
    } else if (Name == "Medium") {
        level = 1;
    } else if (Name == "High") {
        level = 2;
    }
    if (level < 0) return;
    if (engine::Renderer* r = engine().renderer()) r->set_quality_level(level, true);
}

void grafikayari::ChangeQuality(const std::string& Name) {
    SetQuality(Name);
    currentAA = engine().prefs().get_int(keys::kCurrentAA);
}

void kaliteAyari::SetQuality(const std::string& Name) {
    struct Choice {
        int level, samples;
        float scale;
    };
    Choice c{};
    if (Name == "Low") {
        c = {0, 0, 0.7f};
    } else if (Name == "High") {
        c = {1, 2, 1.0f};
    } else {
        return;
    }
    engine::Renderer* r = engine().renderer();
    if (!r) return;
    // The level goes first so that the sample count and scale set after it have the last word.
    r->set_quality_level(c.level, true);
    r->set_anti_aliasing(c.samples);
    r->set_render_scale(c.scale);
}

void kaliteAyari::ChangeQuality(const std::string& Name) {
    SetQuality(Name);
}

void register_option_panels(engine::TypeRegistry& reg) {
    reg.add<ayarlar>("ayarlar")
        .field("volMixer", &ayarlar::volMixer)
        .field("volSlider", &ayarlar::volSlider)
        .field("qualityDropDown", &ayarlar::qualityDropDown)
        .field("resolutionDropDown", &ayarlar::resolutionDropDown)
        .field("fullScreenToggle", &ayarlar::fullScreenToggle)
        .field("screenInt", &ayarlar::screenInt)
        .field("isFullScreen", &ayarlar::isFullScreen)
        .op("SetResolution", &ayarlar::SetResolution)
        .op("ChangeScene", &ayarlar::ChangeScene)
        .op("ChangeVol", &ayarlar::ChangeVol)
        .op("SetQuality", &ayarlar::SetQuality)
        .op("SetFullscreen", &ayarlar::SetFullscreen);
    // No fields to load: its list is found in awake.
    reg.add<saveDrop>("saveDrop");
    reg.add<gga>("gga")
        .field("quality", &gga::quality)
        .field("humanbot", &gga::humanbot)
        .field("lQuality", &gga::lQuality)
        .field("mQuality", &gga::mQuality)
        .field("hQuality", &gga::hQuality)
        .field("v_quality", &gga::v_quality)
        .field("v_humanbot", &gga::v_humanbot)
        .op("SetQuality", &gga::SetQuality)
        .op("SetHumanBot", &gga::SetHumanBot);
    reg.add<grafikayari>("grafikayari")
        .field("currentAA", &grafikayari::currentAA)
        .op("SetQuality", &grafikayari::SetQuality)
        .op("ChangeQuality", &grafikayari::ChangeQuality);
    reg.add<kaliteAyari>("kaliteAyari")
        .op("SetQuality", &kaliteAyari::SetQuality)
        .op("ChangeQuality", &kaliteAyari::ChangeQuality);
}

}  // namespace game
