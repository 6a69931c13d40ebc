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
#include <utility>

// The packs in table order: X(enumerator, class-name suffix, ...). The suffix is a bare token
// so a family can spell each member's name by pasting it (ParkingManager ## 2); the unsuffixed
// pack's suffix is empty. Extra arguments are passed on to X.
#define PARKADE_FOR_EACH_PACK(X, ...)    \
    X(Baslangic, Baslangic, __VA_ARGS__) \
    X(Two, 2, __VA_ARGS__)               \
    X(Three, 3, __VA_ARGS__)             \
    X(Four, 4, __VA_ARGS__)              \
    X(Five, 5, __VA_ARGS__)              \
    X(Zaman, Zaman, __VA_ARGS__)         \
    X(Z, z, __VA_ARGS__)                 \
    X(None, , __VA_ARGS__)

// These expand to declarations and list items, where parentheses would not parse.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define PARKADE_PACK_ENUMERATOR_(pack, ...) pack,
#define PARKADE_PACK_ONE_(...) +1
#define PARKADE_PACK_SUFFIX_(pack, suffix, ...) #suffix,
#define PARKADE_PACK_USING_(pack, suffix, family, tmpl) using family##suffix = tmpl<Pack::pack>;
#define PARKADE_PACK_INSTANTIATE_(pack, suffix, tmpl) template class tmpl<Pack::pack>;
// NOLINTEND(bugprone-macro-parentheses)

// `using ParkingManager2 = ParkingManagerT<Pack::Two>;` ... for every member of a family.
#define PARKADE_PACK_MEMBERS(family, tmpl) PARKADE_FOR_EACH_PACK(PARKADE_PACK_USING_, family, tmpl)
// `template class ParkingManagerT<Pack::Two>;` ... for every member, in the family's .cpp.
#define PARKADE_PACK_INSTANTIATIONS(tmpl) PARKADE_FOR_EACH_PACK(PARKADE_PACK_INSTANTIATE_, tmpl)

namespace game {

enum class Pack { PARKADE_FOR_EACH_PACK(PARKADE_PACK_ENUMERATOR_) };
constexpr std::size_t kPackCount = 0 PARKADE_FOR_EACH_PACK(PARKADE_PACK_ONE_);

constexpr std::size_t pack_index(Pack p) {
    return static_cast<std::size_t>(p);
}

// Every table with a row per pack (this one and each family's member table) names the pack of
// each row and lists them in the order of `Pack`, which is what indexing by pack relies on.
template <class Row, std::size_t N>
constexpr bool rows_follow_packs(const Row (&rows)[N]) {
    if (N != kPackCount) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (pack_index(rows[i].pack) != i) return false;
    }
    return true;
}

// Calls `f.template operator()<P>()` for every pack in table order: a family registers its
// members with `for_each_pack([&]<Pack P>() { register_member<P>(reg); });`.
template <class F>
constexpr void for_each_pack(F&& f) {
    [&f]<std::size_t... I>(std::index_sequence<I...>) {
        (f.template operator()<static_cast<Pack>(I)>(), ...);
    }
    (std::make_index_sequence<kPackCount>{});
}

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
};

inline constexpr PackInfo kPacks[] = {
    {Pack::Baslangic, "Baslangic", "tepubaslangic", "Levelbaslangic", "Starsbaslangic", "Dakikab", "Saniyeb",
     "Baslangic", "Garage"},
    {Pack::Two, "2", "tepu2", "Level2", "Stars2", "Dakika2", "Saniye2", "z", "Garage"},
    {Pack::Three, "3", "tepu3", "Level3", "Stars3", "Dakika3", "Saniye3", "3", "Garage"},
    {Pack::Four, "4", "tepu4", "Level4", "Stars4", "Dakika4", "Saniye4", "4", "Garage"},
    {Pack::Five, "5", "tepu5", "Level5", "Stars5", "Dakika5", "Saniye5", "5", "anamenu"},
    {Pack::Zaman, "Zaman", "tepu", "LevelNumara", "StarsZaman", "Dakika", "Saniye", "Day_ZamanaKarsi", "Garage"},
    {Pack::Z, "z", "tepuz", "Levelz", "Starsz", "Dakikaz", "Saniyez", "z", "Garage"},
    {Pack::None, "", "LevelID", "LevelNum", "Star", "Minutes", "Seconds", "Day_Car", "Garage"},
};
static_assert(rows_follow_packs(kPacks), "kPacks has one row per pack, in the order of Pack");
static_assert(
    [] {
        constexpr std::string_view tokens[] = {PARKADE_FOR_EACH_PACK(PARKADE_PACK_SUFFIX_)};
        for (std::size_t i = 0; i < kPackCount; ++i) {
            if (kPacks[i].suffix != tokens[i]) return false;
        }
        return true;
    }(),
    "the class-name suffixes of kPacks are the tokens the families paste");

constexpr const PackInfo& pack_info(Pack p) {
    return kPacks[pack_index(p)];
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
