// The level-select panel of a level pack: lock covers, stars and best times per level button,
// and the confirmed choice written under the pack's selection key before the pack scene loads.
//
// One copy sits in the garage (to enter the pack); another in the pause menu of the pack's own
// level scene (to switch level without leaving), which resumes that menu before reloading so
// the fresh scene does not start paused. The eight copies differ only in keys (pack table),
// in the names under which scenes see two fields (kLevelSelectNames) and in the default scene.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/game_state/pack.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

// Scene-file names of the two fields whose names differ per pack.
struct LevelSelectNames {
    Pack pack;
    std::string_view open_count;  // number of open levels read at start
    std::string_view choice;      // level index of the last accepted SelectLevel
};

inline constexpr LevelSelectNames kLevelSelectNames[] = {
    {Pack::Baslangic, "tepubaslangic", "tepubaslangicID"},
    {Pack::Two, "tepu2", "tepu2ID"},
    {Pack::Three, "tepu3", "tepu3ID"},
    {Pack::Four, "tepu4", "tepu4ID"},
    {Pack::Five, "tepu5", "tepu5ID"},
    {Pack::Zaman, "tepu", "tepuID"},
    {Pack::Z, "tepuz", "tepuzID"},
    {Pack::None, "temp", "tempID"},
};
static_assert(rows_follow_packs(kLevelSelectNames), "kLevelSelectNames has one row per pack, in the order of Pack");

template <Pack P>
class LevelSelectT : public engine::Component {
public:
    /// Lock cover of level button i, hidden when level i is open. [Default: empty]
    std::vector<engine::ObjectRef> Locks;
    /// Number of open levels, read from the pack's unlock key at start (scenes see it as
    /// "tepu2", "temp" ...). [Default: 0]
    int openCount = 0;
    /// First, second and third star picture of level button i. [Default: empty]
    std::vector<engine::ObjectRef> star1Level;
    std::vector<engine::ObjectRef> star2Level;
    std::vector<engine::ObjectRef> star3Level;
    /// Best-time label of level button i; its length is the number of levels shown. [Default: empty]
    std::vector<engine::Handle<engine::Text>> bestTime;
    /// Confirmation dialog shown once an open level is chosen. [Default: none]
    engine::ObjectRef selectDialog;
    /// Loading cover shown just before the scene load. [Default: none]
    engine::ObjectRef loading;
    /// True for the garage copy, false for the copy in a level scene's pause menu. [Default: false]
    bool inGarage = false;
    /// Scene the garage copy loads. [Default: the pack's level scene, e.g. "z" for pack 2]
    std::string levelName{pack_info(P).scene};
    /// Level index of the last accepted SelectLevel (scenes see it as "tepu2ID", "tempID" ...). [Default: 0]
    int chosenID = 0;
    /// Menu references the panels are laid out with; nothing reads them. [Default: none]
    engine::ObjectRef currentMenu;
    engine::ObjectRef nextMenu;
    /// "Best run" button of selectDialog: shown only for a level with a best run kept of its
    /// current version. [Default: none]
    engine::ObjectRef bestRun;

    void start() override;

    // Level button i calls this with id = i; locked levels do not react.
    void SelectLevel(int id);
    // Confirm button of selectDialog: stores the choice and changes scene.
    void SelectLevelNow();
    // "Best run" button of selectDialog: the same, and the level starts with its best run
    // driving the car, to be watched with free cameras.
    void WatchBestRun();

private:
    void show_best_time(std::size_t level);
    void show_stars(std::size_t level);
};

PARKADE_PACK_MEMBERS(LevelSelect, LevelSelectT)

// Registers every member under its game name ("LevelSelect2" ... "LevelSelect").
void register_level_selects(engine::TypeRegistry& reg);

}  // namespace game
