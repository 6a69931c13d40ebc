#include "game/game_state/main_utility.h"

#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_module.h"
#include "game/game_state/pack.h"
#include "game/game_state/saved_progress.h"

namespace game {
namespace {

// Every unlock key the first run opens. "Level6" and "Level7" belong to no pack; they are
// written because saved games have always had them.
constexpr std::string_view kFirstRunUnlockKeys[] = {"LevelNumara", "Levelbaslangic", "Levelz", "Level2", "Level3",
                                                    "Level4",      "Level5",         "Level6", "Level7", "LevelNum"};

// Variant 0 of every part category is owned by every car from the start.
constexpr std::string_view kStarterPartKeys[] = {"Ring0",    "Extra0",  "Extraiki0", "Extrauc0", "Extradort0",
                                                 "Spoiler0", "Mirror0", "Roof0",     "Doku0"};
constexpr int kSeededCars = 50;

// Bonus of the developer key E.
constexpr int32_t kDeveloperCoins = 14000;

void set_shown(engine::SceneObject* target, bool shown) {
    if (target) target->set_active(shown);
}

}  // namespace

bool seed_first_run(engine::PrefStore& prefs, int32_t starting_coins, int32_t starting_gercek) {
    if (prefs.get_int(keys::kFirstRun) == keys::kOwnedMark) return true;

    // One transaction: a game killed half-way must not keep the marker without the seeds, or
    // the next run would skip the seeding and leave every pack without an open level.
    engine::PrefScope scope(prefs);
    prefs.set_int(keys::kFirstRun, keys::kOwnedMark);
    for (std::string_view key : kFirstRunUnlockKeys) prefs.set_int(key, 1);
    prefs.set_int("AmbientSound", keys::kOwnedMark);
    prefs.set_int("Sea", keys::kOwnedMark);
    prefs.set_int("Car0", keys::kOwnedMark);
    prefs.set_int("JantColor1", 0);
    prefs.set_int("CarColor0", 0);
    prefs.set_int("CarColor1", 0);
    prefs.set_int("JantColor", 0);
    prefs.set_int(keys::kCoins, starting_coins);
    prefs.set_int(keys::kGercek, starting_gercek);
    prefs.set_int(keys::kLevelXP, 1);
    std::string key;
    for (int car = 0; car < kSeededCars; ++car) {
        for (std::string_view part : kStarterPartKeys) {
            key = std::to_string(car);
            key += part;
            prefs.set_int(key, keys::kOwnedMark);
        }
    }
    return scope.commit();
}

void MainUtility::awake() {
    // Not kept: the player is told, as for any action that could not be saved (a fresh store
    // on a full disk), and the next start seeds again.
    if (!seed_first_run(engine().prefs(), startingScore, gercekPara)) {
        engine().tell_player(engine().prefs().failure_for_player());
    }
}

void MainUtility::update() {
    const engine::Input& input = engine().input();
    // The exit menu is a player feature (the back key of a phone); the others are not.
    // Escape that went to a panel's BACK closes that panel only.
    const bool taken = engine().ui() && engine().ui()->back_taken();
    if (input.key_down(engine::Key::Escape) && !taken) {
        if (engine::SceneObject* menu = exitMenu.get()) menu->set_active(!menu->active_self());
    }
    if (!engine().dev()) return;
    if (input.key_down(engine::Key::H)) {
        engine().prefs().delete_all();
        engine::log::info("prefs delete_all: every saved key was deleted (developer key H)");
    }
    if (input.key_down(engine::Key::E)) add_saved_int(engine().prefs(), keys::kCoins, kDeveloperCoins);
}

void MainUtility::Exit() {
    engine().request_quit();
}

void MainUtility::SetTrue(engine::SceneObject* target) {
    set_shown(target, true);
}

void MainUtility::SetFalse(engine::SceneObject* target) {
    set_shown(target, false);
}

void MainUtility::ToggleObject(engine::SceneObject* target) {
    if (target) target->set_active(!target->active_self());
}

void MainUtility::LoadLevel(const std::string& name) {
    set_shown(Loading.get(), true);
    engine().scenes().load_scene_async(name);
}

void MainUtility::OpenURL(const std::string& val) {
    engine::platform::open_url(val);
}

void register_main_utility(engine::TypeRegistry& reg) {
    reg.add<MainUtility>("MainUtility")
        .field("Loading", &MainUtility::Loading)
        .field("exitMenu", &MainUtility::exitMenu)
        .field("startingScore", &MainUtility::startingScore)
        .field("gercekPara", &MainUtility::gercekPara)
        .field("xx", &MainUtility::xx)
        .field("yy", &MainUtility::yy)
        .op("Exit", &MainUtility::Exit)
        .op("SetTrue", &MainUtility::SetTrue)
        .op("SetFalse", &MainUtility::SetFalse)
        .op("ToggleObject", &MainUtility::ToggleObject)
        .op("LoadLevel", &MainUtility::LoadLevel)
        .op("OpenURL", &MainUtility::OpenURL);
}

}  // namespace game
