// The smaller option panels of the menus: a display-and-sound panel (`ayarlar`), a drop-down
// that remembers its choice (`saveDrop`), a quality list that also switches the renderer
// configuration (`gga`), and quality buttons addressed by name (`grafikayari`, `kaliteAyari`).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/renderer.h"

namespace engine {
class AudioMixer;
class Dropdown;
class RenderPipelineAsset;
class Slider;
class Toggle;
class TypeRegistry;
}  // namespace engine

namespace game {

// Master volume, full screen, the quality list and a resolution list of the display's modes.
class ayarlar : public engine::Component {
public:
    static constexpr const char* prefName = "optionvalue";
    static constexpr const char* resName = "resolutionoption";

    /// The mixer whose exposed "volume" (dB) the slider sets. [Default: none]
    engine::Handle<engine::AudioMixer> volMixer;
    /// Master volume slider, in dB of the mixer (e.g. -80..0). [Default: none]
    engine::Handle<engine::Slider> volSlider;
    /// Quality list ("optionvalue"). [Default: none]
    engine::Handle<engine::Dropdown> qualityDropDown;
    /// Resolution list, filled at start from the display's modes ("resolutionoption"). [Default: none]
    engine::Handle<engine::Dropdown> resolutionDropDown;
    /// Full-screen switch ("togglestate"). [Default: none]
    engine::Handle<engine::Toggle> fullScreenToggle;
    /// The stored full-screen state, 1 full screen, 0 windowed. [Default: 0]
    int screenInt = 0;
    /// The display's modes as listed (filled at start). [Default: empty]
    std::vector<engine::DisplayMode> resolutions;
    /// Full screen. [Default: true]
    bool isFullScreen = true;

    void awake() override;
    void start() override;

    void SetResolution(int resolutionIndex);
    void ChangeScene();
    void ChangeVol(float volume);
    void SetQuality(int qualityIndex);
    void SetFullscreen(bool isFullScreen);

    // "1920x1080 60Hz".
    static std::string mode_label(const engine::DisplayMode& m);
};

// A drop-down list on its own object that stores its choice under "optionvalue".
class saveDrop : public engine::Component {
public:
    static constexpr const char* PrefName = "optionvalue";
    /// The list on this object (taken when created). [Default: none]
    engine::Handle<engine::Dropdown> _dropdown;

    void awake() override;
    void start() override;
};

// Quality list plus renderer configuration, and the two-way "HumanBot" choice. A level draws
// its band's configuration, the lower level of each band more cheaply (Renderer::level_config).
class gga : public engine::Component {
public:
    /// Quality list ("Quality"). [Default: none]
    engine::Handle<engine::Dropdown> quality;
    /// Two-way choice ("HumanBot", 0 or 1). [Default: none]
    engine::Handle<engine::Dropdown> humanbot;
    /// Renderer configuration for quality levels 0 and 1. [Default: none]
    engine::Handle<engine::RenderPipelineAsset> lQuality;
    /// Renderer configuration for quality levels 2 and 3. [Default: none]
    engine::Handle<engine::RenderPipelineAsset> mQuality;
    /// Renderer configuration for quality levels 4 and 5. [Default: none]
    engine::Handle<engine::RenderPipelineAsset> hQuality;
    /// The stored quality level. [Default: 0]
    int v_quality = 0;
    /// The stored two-way choice. [Default: 0]
    int v_humanbot = 0;

    void start() override;
    void SetQuality(int qualityIndex);
    void SetHumanBot(int hbIndex);

private:
    void switch_pipeline(int level) const;
};

// Quality buttons by name: "Low", "Medium", "High" (exact spelling).
class grafikayari : public engine::Component {
public:
    /// Anti-aliasing choice copied to "currentAA" at start. [Default: 0]
    int currentAA = 0;

    void start() override;
    void SetQuality(const std::string& Name);
    void ChangeQuality(const std::string& Name);
};

// Quality buttons by name: "Low" (level 0, no anti-aliasing, render scale 0.7) and "High"
// (level 1, 2 samples, full scale).
class kaliteAyari : public engine::Component {
public:
    void SetQuality(const std::string& Name);
    void ChangeQuality(const std::string& Name);
};

void register_option_panels(engine::TypeRegistry& reg);

}  // namespace game
