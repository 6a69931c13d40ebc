#include "game/parking/success.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack_progress.h"
#include "game/game_state/saved_progress.h"
#include "game/parking/level_objects.h"

namespace game {

template <Pack P>
void SuccessT<P>::awake() {
    start_routine(FindManager());
}

template <Pack P>
void SuccessT<P>::update() {
    // Not under the pause menu (game speed 0) nor once the level is over.
    if (engine().time().time_scale <= 0.0f) return;
    const ParkingManagerT<P>* m = manager.get();
    if (!m || m->FinisheD) return;
    const engine::Input& in = engine().input();
    if (in.key_down(engine::Key::G) || in.pad_button_down(static_cast<int>(engine::PadButton::X))) ActiveHelper();
}

template <Pack P>
engine::Routine SuccessT<P>::FindManager() {
    // Every object of the level runs its own creation first, so the manager of the level that
    // is shown is the one found.
    co_await engine::wait_end_of_frame();
    engine::SceneObject* holder = engine().find_with_tag("Manager");
    manager = engine::Handle<ParkingManagerT<P>>(holder ? holder->get_component<ParkingManagerT<P>>() : nullptr);
    if (!manager) engine::log::warning(type_name() + ": no level manager of its pack on an object tagged \"Manager\"");
}

template <Pack P>
void SuccessT<P>::ActiveHelper() {
    ParkingManagerT<P>* m = manager.get();
    if (!m) return;
    if (engine::SceneObject* guide = m->Helper.get()) guide->set_active(!guide->active_self());
}

template <Pack P>
void SuccessT<P>::Continue() {
    if (leaving_) return;
    set_label(LoadingTXT, "Loading");
    engine::PrefStore& prefs = engine().prefs();
    engine::PrefScope next(prefs);
    PackProgress(prefs, P).select_next();
    keep_action(next, engine());
    leave(engine().active_scene_name());
}

template <Pack P>
void SuccessT<P>::Retry() {
    if (leaving_) return;
    set_label(LoadingTXT, "Loading...");
    leave(engine().active_scene_name());
}

template <Pack P>
void SuccessT<P>::Exit() {
    if (leaving_) return;
    set_label(LoadingTXT, "Loading...");
    leave(garageName);
}

template <Pack P>
void SuccessT<P>::leave(std::string scene) {
    leaving_ = true;
    start_routine(LeaveAfterAdverts(std::move(scene)));
}

template <Pack P>
engine::Routine SuccessT<P>::LeaveAfterAdverts(std::string scene) {
    // An interstitial asked for by the same press is shown by its component during the next
    // frame's update; routines of that frame run after it.
    co_await engine::wait_next_frame();
    co_await engine::wait_until([this] { return !engine().screen_covered(); });
    engine().scenes().load_scene(scene);
}

namespace {

template <Pack P>
void register_member(engine::TypeRegistry& reg) {
    using T = SuccessT<P>;
    reg.add<T>(member_name("Success", P))
        .field("LoadingTXT", &T::LoadingTXT)
        .field("manager", &T::manager)
        .field("garageName", &T::garageName)
        .op("ActiveHelper", &T::ActiveHelper)
        .op("Continue", &T::Continue)
        .op("Retry", &T::Retry)
        .op("Exit", &T::Exit);
}

}  // namespace

void register_result_panels(engine::TypeRegistry& reg) {
    for_each_pack([&reg]<Pack P>() { register_member<P>(reg); });
}

PARKADE_PACK_INSTANTIATIONS(SuccessT)

}  // namespace game
