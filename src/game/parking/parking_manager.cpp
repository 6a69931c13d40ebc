#include "game/parking/parking_manager.h"

#include "game/game_state/demo_run.h"

#include <cmath>
#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack_progress.h"
#include "game/game_state/run_recorder.h"
#include "game/game_state/saved_progress.h"
#include "game/game_state/time_text.h"
#include "game/parking/level_objects.h"
#include "game/parking/time_down.h"

namespace game {
namespace {

// What a finish pays and shows, by collision count. A count above the last row applies no
// row at all: no reward, no stars, no sound, and the car is not frozen; it still counts as a
// finish (it can only happen where a collision limit lies above 3).
struct ScoringRow {
    // Also the index into the picture array in apply_scoring_row, so it must stay within 0 to 3.
    int stars;           // stars written and the star picture shown; 0: neither
    bool success_sound;  // clipSucces, or clipLost
};
constexpr ScoringRow kScoringRows[] = {{3, true}, {2, true}, {1, true}, {0, false}};
static_assert(std::size(kScoringRows) == 4, "one row per coin reward field");

// Driving, the marking is white; parked it takes the good colour of the player's palette,
// and over the bay but not straight or not fully in, the almost colour (adjust).
constexpr engine::Color kDrivingColour{1, 1, 1, 1};

// The state marks take the place of the letter on the bay icon: the labels beside them show
// only while no mark does, so a tick or a cross is never drawn over the "P".
void show_state_marks(const engine::ObjectRef& parked, bool parked_shown, const engine::ObjectRef& almost,
                      bool almost_shown) {
    set_shown(parked, parked_shown);
    set_shown(almost, almost_shown);
    engine::SceneObject* mark = parked.get() ? parked.get() : almost.get();
    engine::SceneObject* icon = mark ? mark->parent() : nullptr;
    if (!icon) return;
    for (const auto& child : icon->children()) {
        if (child.get() == parked.get() || child.get() == almost.get()) continue;
        if (child->get_component<engine::Text>()) child->set_active(!parked_shown && !almost_shown);
    }
}

}  // namespace

template <Pack P>
void ParkingManagerT<P>::awake() {
    colour_blind_ = engine().has_prefs() && options::option(engine().prefs(), options::kColourBlind) != 0;
    colours_ = options::state_colours(colour_blind_);
    // The level this scene plays, for the run recorder and the ghost.
    if (engine().has_prefs()) {
        if (const std::optional<int32_t> level = PackProgress(engine().prefs(), P).selected_level(type_name())) {
            set_current_level(engine().active_scene_name(), run_level(P, *level));
        }
    }
    start_routine(CreationSequence());
}

template <Pack P>
engine::Routine ParkingManagerT<P>::CreationSequence() {
    set_shown(TimeDownMenu, timeLimit);
    if constexpr (kNames.controls_found_by_tag) {
        Controller = engine::ObjectRef(engine().find_with_tag("Neon"));
        if (!Controller) engine::log::warning(type_name() + ": no object tagged \"Neon\" holds the on-screen controls");
    } else if (!Controller) {
        // The controls ride in the car the level spawns, which a scene cannot name ahead.
        Controller = engine::ObjectRef(engine().find_with_tag("Neon"));
    }
    restart_countdown();
    started_at_ = engine().time().time;
    engine::AudioSource* source = object().template add_component<engine::AudioSource>();
    source->spatialBlend = 0.0f;
    source->playOnAwake = false;
    source->loop = false;
    As = engine::Handle<engine::AudioSource>(source);
    co_await engine::wait_seconds(0.03);
}

template <Pack P>
void ParkingManagerT<P>::update() {
    if (FinisheD) return;
    if (bay_flags_all_set()) {
        if (!finish_pending()) {
            finish_ = start_routine(CheckTimeToFinisheD());
            parked_after_ = static_cast<float>(engine().time().time - started_at_);
        }
        isFinish = true;
        show_bay_colour(colours_.good);
        set_shown(ParkHint, false);
        show_state_marks(ParkedMark, colour_blind_, AlmostMark, false);
        if (canLoadinnn) {
            set_shown(TimerCountMen, true);
            set_label_shown(CountDownText, true);
        }
        show_countdown();
    } else {
        if (finish_pending()) stop_routine(finish_);
        finish_ = {};
        isFinish = false;
        set_shown(TimerCountMen, false);
        // Pushed forward every frame the car is not parked, so the countdown always starts
        // from a full 4 s and leaving the bay at any moment restarts it.
        restart_countdown();
        show_bay_colour(almost_parked() ? colours_.almost : kDrivingColour);
        set_shown(ParkHint, almost_parked());
        show_state_marks(ParkedMark, false, AlmostMark, colour_blind_ && almost_parked());
    }
    if (timeLimit) TimeDown();
}

template <Pack P>
void ParkingManagerT<P>::show_failure_reason(const std::string& reason) {
    set_label(FailedReason, reason);
    // On a time-out update no longer runs, so a hint still showing from the last frame has to be
    // hidden here.
    set_shown(ParkHint, false);
}

// A routine that has ended leaves finish_ non-empty, so the scheduler is asked as well as the
// handle.
template <Pack P>
bool ParkingManagerT<P>::finish_pending() const {
    return finish_ && engine().scheduler().running(finish_);
}

template <Pack P>
void ParkingManagerT<P>::restart_countdown() {
    endTime = static_cast<float>(engine().time().time) + kParkingCountdown;
    set_label(CountDownText, "3");
}

template <Pack P>
void ParkingManagerT<P>::show_countdown() {
    const double left = static_cast<double>(endTime) - engine().time().time;
    const int whole = left > 0.0 ? static_cast<int>(left) : 0;
    set_label(CountDownText, std::to_string(whole));
}

template <Pack P>
void ParkingManagerT<P>::show_bay_colour(const engine::Color& colour) {
    engine::MeshRenderer* marking = ParkRenderer.get();
    if constexpr (kNames.glowing_bay_marking) {
        // These packs' markings glow: the emission carries the state, and the on-screen copy
        // of the marking follows it.
        if (marking) marking->material().set_color("_EmissionColor", colour);
        if (engine::SceneObject* copy = ParkRendererCanvas.get()) {
            if (auto* image = copy->get_component<engine::Image>()) image->color = colour;
        }
    } else {
        if (marking) marking->material().color = colour;
    }
}

template <Pack P>
engine::Routine ParkingManagerT<P>::CheckTimeToFinisheD() {
    co_await engine::wait_seconds(kParkingCountdown);
    if (!isFinish || Score) co_return;
    // A watched best run ends parked with nothing scored: its viewer stays over the level.
    if (const RunRecorder* recorder = engine().template find_first<RunRecorder>(); recorder && recorder->watching()) {
        FinisheD = true;
        set_shown(TimerCountMen, false);
        set_label_shown(CountDownText, false);
        co_return;
    }
    score_level();
}

template <Pack P>
void ParkingManagerT<P>::score_level() {
    FinisheD = true;
    Score = true;
    engine::PrefStore& prefs = engine().prefs();
    // A finish is one action: killed at any moment, the game keeps all of it or none of it.
    engine::PrefScope finish(prefs);
    const std::optional<int32_t> level = PackProgress(prefs, P).selected_level(type_name());
    if constexpr (kNames.menus_before_scoring) {
        set_shown(FinishMenu, true);
        take_controls_away(kNames.controls_at_scoring);
        if constexpr (kNames.advert_offer) set_shown(OdukReklami, !demo_running(engine()));
        apply_unlock_rule(level);
        apply_scoring_row(CollisionCount, level);
        add_saved_int(prefs, keys::kTotalPassed, 1);
        set_shown(TimerCountMen, false);
        set_label_shown(CountDownText, false);
    } else {
        apply_scoring_row(CollisionCount, level);
        add_saved_int(prefs, keys::kTotalPassed, 1);
        apply_unlock_rule(level);
        set_shown(FinishMenu, true);
        if constexpr (kNames.advert_offer) set_shown(OdukReklami, !demo_running(engine()));
        set_shown(TimerCountMen, false);
        set_label_shown(CountDownText, false);
        take_controls_away(kNames.controls_at_scoring);
    }
    // A "SHOW ME" run shows its result but keeps none of it: the scope rolls back.
    if (RunRecorder* recorder = engine().template find_first<RunRecorder>()) recorder->finish(CollisionCount);
    if (demo_running(engine())) return;
    if (!keep_action(finish, engine())) show_nothing_gained();
}

template <Pack P>
void ParkingManagerT<P>::show_nothing_gained() {
    // The finish was not saved (the player has been told why): the panel shows what is kept.
    set_label(FinishScoreText, "0");
    if constexpr (kNames.pays_gercek()) set_label(FinishScoreTextG, "0");
    for (engine::ObjectRef* star : {&star1, &star2, &star3}) set_shown(*star, false);
    set_label(bestTime, ReadBestTime());
}

template <Pack P>
void ParkingManagerT<P>::apply_scoring_row(int collisions, std::optional<int32_t> level) {
    if (collisions < 0 || collisions >= static_cast<int>(std::size(kScoringRows))) return;
    const ScoringRow& row = kScoringRows[collisions];
    engine::PrefStore& prefs = engine().prefs();
    const int32_t coins = coinRewards[static_cast<std::size_t>(collisions)];
    const int32_t gercek = gercekRewards[static_cast<std::size_t>(collisions)];

    add_saved_int(prefs, keys::kCoins, coins);
    if constexpr (kNames.pays_gercek()) add_saved_int(prefs, keys::kGercek, gercek);
    // A "SHOW ME" run keeps nothing, and its panel says so: no coins, no stars, no offer.
    const bool earned = !demo_running(engine());
    set_label(FinishScoreText, std::to_string(earned ? coins : 0));
    if constexpr (kNames.pays_gercek()) set_label(FinishScoreTextG, std::to_string(earned ? gercek : 0));
    const engine::ObjectRef* pictures[] = {nullptr, &star1, &star2, &star3};
    if (row.stars > 0 && earned) set_shown(*pictures[row.stars], true);
    if (row.stars > 0 && level) PackProgress(prefs, P).set_stars(*level, row.stars);
    play_clip(row.success_sound ? clipSucces : clipLost);

    if (level) apply_best_time(*level);
    add_saved_int(prefs, keys::kLevelXP, coins);
    if constexpr (kNames.pays_gercek()) {
        if (collisions == 0) add_saved_int(prefs, keys::kLevelXPG, gercek);
    }
    show_finish_times();
    freeze_player_car(engine(), type_name());
}

template <Pack P>
BestTime ParkingManagerT<P>::clock() const {
    // The unsuffixed pack runs its time limit in the standalone TimeDown beside the manager:
    // its finishes record that clock, not the manager's own, which never runs there.
    if constexpr (P == Pack::None) {
        if (const auto* down = object().template get_component<game::TimeDown>()) return {down->minutes, down->seconds};
    }
    return {minutes, seconds};
}

template <Pack P>
bool ParkingManagerT<P>::runs_clock() const {
    if constexpr (P == Pack::None) {
        if (object().template get_component<game::TimeDown>()) return true;
    }
    return timeLimit;
}

template <Pack P>
void ParkingManagerT<P>::show_finish_times() {
    if (runs_clock()) {
        // What a timed level keeps is the time left on its clock: the labels say so.
        set_label(bestTime, ReadBestTime() + " left");
        set_label(currentTime, ReadCurrentTIme() + " left");
        return;
    }
    // An untimed level's clock never runs (its stored best is the untouched 0:59): the
    // player is shown how long the drive took, up to the moment the car stood parked.
    set_label_shown(bestTime, false);
    const float whole = std::floor(parked_after_);
    const std::string prefix = kNames.prefixed_time_texts ? "CurrentTime : " : "";
    set_label(currentTime, prefix + padded_clock_text(std::floor(whole / 60.0f), std::fmod(whole, 60.0f)));
}

template <Pack P>
void ParkingManagerT<P>::apply_best_time(int32_t level) {
    PackProgress(engine().prefs(), P).record_time(level, clock());
}

template <Pack P>
void ParkingManagerT<P>::apply_unlock_rule(std::optional<int32_t> level) {
    if (!level) return;
    engine::PrefStore& prefs = engine().prefs();
    // Counted only when the call reports true, unlike kTotalPassed, which score_level raises on
    // every finish.
    if (PackProgress(prefs, P).open_after_finishing(*level)) add_saved_int(prefs, keys::kPassedLevels, 1);
}

template <Pack P>
void ParkingManagerT<P>::take_controls_away(ControlsOff how) {
    if (how == ControlsOff::HideObject) {
        set_shown(Controller, false);
    } else {
        disable_controls_canvas(Controller, type_name());
    }
}

template <Pack P>
void ParkingManagerT<P>::play_clip(const std::string& clip) {
    // One source serves both clips, and it exists only once the creation sequence has added it;
    // until then the call does nothing.
    engine::AudioSource* source = As.get();
    if (!source || clip.empty()) return;
    source->clip = clip;
    source->play();
}

template <Pack P>
void ParkingManagerT<P>::TimeDown() {
    if (tick_level_clock(minutes, seconds, engine().time().delta_time)) {
        set_label(_text, padded_clock_text(minutes, seconds));
    }
    // Checked after the step, so the level fails in the frame the seconds run out: 0:00.01 with dt
    // 0.02 leaves -0.01 s and fails at once. TimeFailed then replaces the label just written with
    // "00:00".
    if (minutes <= 0.0f && seconds <= 0.0f) TimeFailed();
}

template <Pack P>
void ParkingManagerT<P>::TimeFailed() {
    // A scored level stays scored, and a failure counts once, whoever runs the clock.
    if (FinisheD || failed_) return;
    failed_ = true;
    if constexpr (kNames.controls_off_first_on_time_out) take_controls_away(kNames.controls_on_time_out);
    play_clip(clipLost);
    set_shown(FailedMenu, true);
    show_failure_reason(kFailedOutOfTime);
    if (!demo_running(engine())) add_saved_int(engine().prefs(), keys::kTotalFailed, 1);
    set_shown(TimerCountMen, false);
    set_label_shown(CountDownText, false);
    if constexpr (!kNames.controls_off_first_on_time_out) take_controls_away(kNames.controls_on_time_out);
    // Disabling stops the per-frame step and cancels a pending finish: a failed level is
    // never scored.
    set_enabled(false);
    set_label(_text, "00:00");
    freeze_player_car(engine(), type_name());
}

template <Pack P>
std::string ParkingManagerT<P>::ReadBestTime() const {
    const PackProgress progress(engine().prefs(), P);
    // A level index that names no level has no best time yet.
    const int32_t level = progress.selection();
    const BestTime best = level >= 0 ? progress.best_time(level) : BestTime{};
    std::string text = kNames.prefixed_time_texts ? "Best Time : " : "";
    return text + padded_clock_text(best.minutes, best.seconds);
}

template <Pack P>
std::string ParkingManagerT<P>::ReadCurrentTIme() const {
    std::string text = kNames.prefixed_time_texts ? "CurrentTime : " : "";
    const BestTime now = clock();
    return text + padded_clock_text(now.minutes, now.seconds);
}

template <Pack P>
void ParkingManagerT<P>::remove_from_level() {
    // The component lives on until the end of the frame, so routines are stopped first; a
    // countdown falling due in between could still score. Clearing finish_ makes finish_pending
    // false at once.
    stop_all_routines();
    finish_ = {};
    destroy();
}

namespace {

template <Pack P>
void register_member(engine::TypeRegistry& reg) {
    using T = ParkingManagerT<P>;
    constexpr ParkingManagerNames names = T::kNames;
    auto b = reg.add<T>(member_name("ParkingManager", P));
    b.field("t1", &T::t1)
        .state()
        .field("t2", &T::t2)
        .state()
        .field("t3", &T::t3)
        .state()
        .field("t0", &T::t0)
        .state()
        .field("tFront", &T::tFront)
        .state()
        .field("tBack", &T::tBack)
        .state()
        .field("FinishMenu", &T::FinishMenu)
        .field("TimerCountMen", &T::TimerCountMen)
        .field("Controller", &T::Controller);
    if constexpr (names.spare_z_fields) b.field("_Obj", &T::obj_button).field("Controllerz", &T::Controllerz);
    if constexpr (names.advert_offer) b.field("OdukReklami", &T::OdukReklami);
    b.field("FailedMenu", &T::FailedMenu);
    auto reward_field = [&b](std::string_view name, std::array<int32_t, 4> T::*rewards, std::size_t i) {
        b.field_custom(std::string(name), "int",
                       [rewards, i](T& m, const nlohmann::json& j, engine::RefResolver& r, std::string& err) {
                           return engine::FieldCodec<int32_t>::decode(j, (m.*rewards)[i], r, err);
                       })
            .reads([rewards, i](const T& m) { return nlohmann::json((m.*rewards)[i]); })
            .at_least(0);
    };
    for (std::size_t i = 0; i < names.coin_rewards.size(); ++i) reward_field(names.coin_rewards[i], &T::coinRewards, i);
    if constexpr (names.pays_gercek()) {
        for (std::size_t i = 0; i < names.gercek_rewards.size(); ++i) {
            reward_field(names.gercek_rewards[i], &T::gercekRewards, i);
        }
    }
    b.field("isFinish", &T::isFinish)
        .state()
        .field("FinisheD", &T::FinisheD)
        .state()
        .field("Score", &T::Score)
        .state()
        .field("canLoadinnn", &T::canLoadinnn)
        .field("endTime", &T::endTime)
        .state()
        .unit("s")
        .field("CountDownText", &T::CountDownText)
        .field("CollistionCountText", &T::CollistionCountText)
        .field("FinishScoreText", &T::FinishScoreText);
    if constexpr (names.pays_gercek()) b.field("FinishScoreTextG", &T::FinishScoreTextG);
    b.field("CollisionCount", &T::CollisionCount).state().field("ParkRenderer", &T::ParkRenderer);
    if constexpr (names.glowing_bay_marking) b.field("ParkRendererCanvas", &T::ParkRendererCanvas);
    b.field("Helper", &T::Helper)
        .field("AlarmSound", &T::AlarmSound)
        .field("star1", &T::star1)
        .field("star2", &T::star2)
        .field("star3", &T::star3)
        .field("clipSucces", &T::clipSucces)
        .field("clipLost", &T::clipLost)
        .field("timeLimit", &T::timeLimit)
        .field("TimeDownMenu", &T::TimeDownMenu)
        .field("bestTime", &T::bestTime)
        .field("currentTime", &T::currentTime)
        .field("_text", &T::_text)
        .field("seconds", &T::seconds)
        .range(0, 59)
        .unit("s")
        .field("minutes", &T::minutes)
        .at_least(0)
        .unit("min")
        .field("FailedReason", &T::FailedReason)
        .field("ParkHint", &T::ParkHint)
        .field("ParkedMark", &T::ParkedMark)
        .field("AlmostMark", &T::AlmostMark)
        .op("TimeDown", &T::TimeDown)
        .op("TimeFailed", &T::TimeFailed);
}

}  // namespace

void register_parking_managers(engine::TypeRegistry& reg) {
    for_each_pack([&reg]<Pack P>() { register_member<P>(reg); });
}

// The template bodies are in this source file, so the members other files link against have to be
// instantiated here.
PARKADE_PACK_INSTANTIATIONS(ParkingManagerT)

}  // namespace game
