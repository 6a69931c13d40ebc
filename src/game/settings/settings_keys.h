// Preference-store keys of the settings screens and option panels. Toggles store 3 for on and
// 0 for off; any value other than 3 reads as off.
#pragma once

#include <string_view>

namespace game::settings_keys {

inline constexpr int kOn = 3;
inline constexpr int kOff = 0;

// Settings toggles and lists.
inline constexpr std::string_view kAmbientSound = "AmbientSound";
inline constexpr std::string_view kShaft = "Shaft";
inline constexpr std::string_view kColorGrading = "colorGrading";
inline constexpr std::string_view kBloom = "Bloom";
inline constexpr std::string_view kShowFPS = "ShowFPS";
inline constexpr std::string_view kVSync = "vSync";
inline constexpr std::string_view kQuality = "Quality";
inline constexpr std::string_view kResolution = "Resolution";
inline constexpr std::string_view kAntiAliasing = "AntiAliasing";
inline constexpr std::string_view kTextureSampler = "TextureSampler";

// Option panels.
inline constexpr std::string_view kMVolume = "MVolume";
inline constexpr std::string_view kToggleState = "togglestate";
inline constexpr std::string_view kOptionValue = "optionvalue";
inline constexpr std::string_view kResolutionOption = "resolutionoption";
inline constexpr std::string_view kHumanBot = "HumanBot";
inline constexpr std::string_view kCurrentAA = "currentAA";

}  // namespace game::settings_keys
