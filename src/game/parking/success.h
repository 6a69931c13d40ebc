// The result panel behind the finish and failure menus' buttons: continue with the next level
// of the pack, retry, or leave for the garage; it also shows and hides the level's guide.
//
// Continuing and retrying both load the active scene again: the fresh level loader and level
// manager read the selection key. One template over the level packs; the members differ only
// in the pack's selection key and default exit scene.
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

    void ActiveHelper();
    // Moves one level on whether or not the level was passed; past the pack's last level the
    // level loader shows the last one again.
    void Continue();
    void Retry();
    void Exit();

private:
    engine::Routine FindManager();
};

PARKADE_PACK_MEMBERS(Success, SuccessT)

// Registers every member under its game name ("Success2" ... "Success").
void register_result_panels(engine::TypeRegistry& reg);

}  // namespace game
