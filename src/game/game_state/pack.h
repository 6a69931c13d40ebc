// The eight level packs and the preference-store keys each uses.
//
// Every per-pack class family (level manager, level select, loader, result panel ...) is one
// class template over `Pack`; its pack-specific keys, defaults and field names come from the
// tables here (shared keys) or from the family's own member table beside the class.
//
// The suffixes inside the keys are irregular on purpose (saved games depend on them):
// Baslangic uses "baslangic" in its selection, unlock and stars keys but "b" in its
// best-time keys; Zaman has no suffix in its selection and best-time keys, "Numara" in its
// unlock key and "Zaman" in its stars key; the unsuffixed pack has keys of its own.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace game {

enum class Pack { Baslangic, Two, Three, Four, Five, Zaman, Z, None };
constexpr std::size_t kPackCount = 8;

struct PackInfo {
    Pack pack;
    std::string_view suffix;         // class-name suffix: "Baslangic", "2", ... "" for the unsuffixed pack
    std::string_view selection_key;  // 0-based index of the level to play
    std::string_view unlock_key;     // number of open levels
    std::string_view stars_stem;     // + level index
    std::string_view minutes_stem;   // best remaining time, whole minutes (float), + level index
    std::string_view seconds_stem;   // best remaining time, seconds part (float), + level index
    std::string_view scene;          // default scene of the pack's levels
    std::string_view exit_scene;     // default scene of the result panel's exit button
    bool pays_gercek;                // finishes also pay the second currency
};

inline constexpr PackInfo kPacks[] = {
    {Pack::Baslangic, "Baslangic", "tepubaslangic", "Levelbaslangic", "Starsbaslangic", "Dakikab", "Saniyeb",
     "Baslangic", "Garage", true},
    {Pack::Two, "2", "tepu2", "Level2", "Stars2", "Dakika2", "Saniye2", "z", "Garage", false},
    {Pack::Three, "3", "tepu3", "Level3", "Stars3", "Dakika3", "Saniye3", "3", "Garage", false},
    {Pack::Four, "4", "tepu4", "Level4", "Stars4", "Dakika4", "Saniye4", "4", "Garage", false},
    {Pack::Five, "5", "tepu5", "Level5", "Stars5", "Dakika5", "Saniye5", "5", "anamenu", true},
    {Pack::Zaman, "Zaman", "tepu", "LevelNumara", "StarsZaman", "Dakika", "Saniye", "Day_ZamanaKarsi", "Garage", false},
    {Pack::Z, "z", "tepuz", "Levelz", "Starsz", "Dakikaz", "Saniyez", "z", "Garage", false},
    {Pack::None, "", "LevelID", "LevelNum", "Star", "Minutes", "Seconds", "Day_Car", "Garage", false},
};
static_assert(std::size(kPacks) == kPackCount);
static_assert(
    [] {
        for (std::size_t i = 0; i < kPackCount; ++i) {
            if (static_cast<std::size_t>(kPacks[i].pack) != i) return false;
        }
        return true;
    }(),
    "kPacks is indexed by Pack");

constexpr const PackInfo& pack_info(Pack p) {
    return kPacks[static_cast<std::size_t>(p)];
}
constexpr std::size_t pack_index(Pack p) {
    return static_cast<std::size_t>(p);
}

// "Stars2" + 12 -> "Stars212": a stem and the decimal index, no separator, no leading zeros.
inline std::string indexed_key(std::string_view stem, int index) {
    std::string k(stem);
    k += std::to_string(index);
    return k;
}

// Class name of a family member: "ParkingManager" + "2" -> "ParkingManager2".
inline std::string member_name(std::string_view family, Pack p) {
    std::string n(family);
    n += pack_info(p).suffix;
    return n;
}

// Global progress, currency and statistics keys.
namespace keys {
inline constexpr std::string_view kCoins = "Coins";
inline constexpr std::string_view kGercek = "Gercek";
inline constexpr std::string_view kLevelXP = "LevelXP";
inline constexpr std::string_view kLevelXPG = "LevelXPG";
inline constexpr std::string_view kTotalPassed = "TotalPassed";
inline constexpr std::string_view kTotalFailed = "TotalFailed";
inline constexpr std::string_view kPassedLevels = "PassedLevels";
inline constexpr std::string_view kTotalCollisions = "TotalCollisions";
inline constexpr std::string_view kFirstRun = "FirstRun";
inline constexpr std::string_view kMuted = "MUTED";
inline constexpr std::string_view kControlType = "ControlType";
inline constexpr std::string_view kCarId = "CarID";
inline constexpr int kOwnedMark = 3;  // the "owned" / "on" value of mark keys
}  // namespace keys

}  // namespace game
