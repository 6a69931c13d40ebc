// The settings screen: ambient sound, two light effects, colour grading, the frame-rate
// overlay and vertical sync as toggles; quality, resolution, anti-aliasing and texture quality
// as drop-down lists. Every choice is stored at once and shown again the next time the screen
// opens. Only some choices act beyond being remembered: ambient sound, colour grading, the
// overlay, vertical sync, the quality level and the texture limit.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Dropdown;
class Engine;
class Toggle;
class TypeRegistry;
}  // namespace engine

namespace game {

class SettingsLoader;

class Settings : public engine::Component {
public:
    /// Ambient sound of every scene ("AmbientSound"). [Default: none]
    engine::Handle<engine::Toggle> AmbientSound;
    /// Light shafts; remembered only ("Shaft"). [Default: none]
    engine::Handle<engine::Toggle> Shaft;
    /// Colour grading on the main camera ("colorGrading"). [Default: none]
    engine::Handle<engine::Toggle> colorGrading;
    /// Bloom; remembered only ("Bloom"). [Default: none]
    engine::Handle<engine::Toggle> bloom;
    /// Frame-rate overlay on the main camera ("ShowFPS"). [Default: none]
    engine::Handle<engine::Toggle> ShowFPS;
    /// Vertical sync ("vSync"). [Default: none]
    engine::Handle<engine::Toggle> vSync;
    /// Resolution entry; remembered only ("Resolution"). [Default: none]
    engine::Handle<engine::Dropdown> resolutionDrop;
    /// Engine quality level ("Quality"). [Default: none]
    engine::Handle<engine::Dropdown> qualityDrop;
    /// Anti-aliasing entry; remembered only ("AntiAliasing"). [Default: none]
    engine::Handle<engine::Dropdown> antiAliasing;
    /// Master texture limit: 0 full, 1 half, 2 quarter ("TextureSampler"). [Default: none]
    engine::Handle<engine::Dropdown> textureSampler;

    void start() override;

    void Set_AmbientSound();
    void Set_Shaft();
    void Set_colorGrading();
    void Set_ShowFPS();
    void Set_bloom();
    void Set_vSync();
    void SetQualityLevel();
    void SetResolution();
    void SetAntiAliasing();
    void SetTextureSampler();
    // Applies one setting by name: "ColorGrading", "ShowFPS", "TextureSampler", "vSync"; other
    // names ("Resolution", "AntiAliasing", "Bloom", "Shaft") are remembered only.
    void UpdateSettings(const std::string& name);

private:
    // Waits for the end of the frame, then stores the toggle and applies it by `apply_name`
    // ("" for ambient sound, which plays or stops the scene's ambient source directly).
    engine::Routine save_toggle(engine::Handle<engine::Toggle> toggle, std::string key, std::string apply_name);
    void save_dropdown(const engine::Handle<engine::Dropdown>& drop, std::string_view key);
    SettingsLoader* loader() const;
};

// The rules of Settings::UpdateSettings, for the screen and for the loader of every scene.
void apply_setting(engine::Engine& eng, SettingsLoader* loader, std::string_view name);

void register_settings_screen(engine::TypeRegistry& reg);

}  // namespace game
