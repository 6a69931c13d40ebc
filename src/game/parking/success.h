// The result panel behind the finish and failure menus' buttons: continue with the next level
// of the pack, retry, or leave for the garage; it also shows and hides the level's guide (the
// guide button, or G / the controller's X while the level runs).
//
// Continuing and retrying both load the active scene again: the fresh level loader and level
// manager read the selection key. One template over the level packs; the members differ only
// in the pack's selection key and default exit scene.
//
// Between levels the pack may show an interstitial: the same button press asks the scene's
// adsManagerInterstitial for one, which shows it on the next frame when its placement is
// ready. The panel leaves the level one frame after the press and, while an advert covers
// the screen, only once it is closed, so a show is never cut off by the scene load and the
// next level never runs (its clock included) under an advert. A placement that is not ready
// is not waited for: the player goes on at once.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/game_state/pack.h"
#include "game/parking/parking_manager.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

template <Pack P>
class SuccessT : public engine::Component {
public:
    /// Caption that shows a loading text while the next scene loads. [Default: none]
    engine::Handle<engine::Text> LoadingTXT;
    /// The level manager, the one on the object tagged "Manager" after the first frame. [State]
    engine::Handle<ParkingManagerT<P>> manager;
    /// Scene the exit button loads. [Default: the pack's exit scene, "Garage" or "anamenu"]
    std::string garageName{pack_info(P).exit_scene};

    void awake() override;
    // G on the keyboard, X on a game controller: the guide button's press, so the arrow over
    // the bay is there without a pointer while the arrows steer.
    void update() override;

    void ActiveHelper();
    // Moves one level on whether or not the level was passed. Past the pack's last level the
    // loader shows that last level again.
    void Continue();
    void Retry();
    void Exit();

private:
    engine::Routine FindManager();
    // Loads `scene` once no advert covers the screen; later presses do nothing.
    void leave(std::string scene);
    engine::Routine LeaveAfterAdverts(std::string scene);

    bool leaving_ = false;
};

PARKADE_PACK_MEMBERS(Success, SuccessT)

// Registers every member under its game name ("Success2" ... "Success").
void register_result_panels(engine::TypeRegistry& reg);

}  // namespace game
