// The level manager of a parking level: decides when the car is parked, runs the 4-second
// parking countdown, scores the level once, and runs the optional time-limit clock.
//
// One class template over the level packs. The members differ only where the member table
// kParkingManagerNames says so: the scene names of the reward fields; the second currency, the
// advert offer, the glowing bay marking and the menus-first scoring order of packs 5 and
// Baslangic; the unprefixed time texts of pack Zaman; the two spare fields of pack z; and how
// each member switches the on-screen controls off.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/game_state/pack.h"
#include "game/game_state/pack_progress.h"
#include "game/game_state/player_options.h"

namespace engine {
class AudioSource;
class Button;
class MeshRenderer;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

// How a member takes the on-screen controls away at the end of a level.
enum class ControlsOff { DisableCanvas, HideObject };

// A member's row names what sets it apart; every entry left out has the value most members use.
struct ParkingManagerNames {
    Pack pack;
    // Scene names of the coin rewards for 0, 1, 2 and 3 collisions.
    std::array<std::string_view, 4> coin_rewards;
    // Scene names of the second-currency rewards; empty for packs that pay coins only. A pack
    // that pays it also adds it to "Gercek" and "LevelXPG" and shows it in `FinishScoreTextG`.
    std::array<std::string_view, 4> gercek_rewards{};
    // `OdukReklami`, the offer of a rewarded advert, is shown with the finish menu.
    bool advert_offer = false;
    // The bay marking glows: its emission carries the parked colour, and `ParkRendererCanvas`
    // (an on-screen copy of the marking) follows it.
    bool glowing_bay_marking = false;
    // Scoring shows the finish menu and takes the controls away before it pays; otherwise it
    // pays first and takes the controls away last.
    bool menus_before_scoring = false;
    // "Best Time : " / "CurrentTime : " in front of the finish menu's time texts.
    bool prefixed_time_texts = true;
    // Pack z declares `_Obj` and `Controllerz`, which nothing uses.
    bool spare_z_fields = false;
    // The creation sequence takes the object tagged "Neon" as `Controller`; the unsuffixed
    // pack's scenes set `Controller` themselves.
    bool controls_found_by_tag = true;
    ControlsOff controls_at_scoring = ControlsOff::DisableCanvas;
    ControlsOff controls_on_time_out = ControlsOff::DisableCanvas;
    // Pack z takes the controls away before the lost sound on a time-out, not after the menus.
    bool controls_off_first_on_time_out = false;

    constexpr bool pays_gercek() const { return !gercek_rewards[0].empty(); }
};

inline constexpr ParkingManagerNames kParkingManagerNames[] = {
    {.pack = Pack::Baslangic,
     .coin_rewards = {"CollisionBaslangic0", "CollisionBaslangic1", "CollisionBaslangic2", "CollisionBaslangic3"},
     .gercek_rewards = {"CollisionBaslangic00", "CollisionBaslangic11", "CollisionBaslangic22", "CollisionBaslangic33"},
     .advert_offer = true,
     .glowing_bay_marking = true,
     .menus_before_scoring = true,
     .controls_at_scoring = ControlsOff::HideObject,
     .controls_on_time_out = ControlsOff::HideObject},
    {.pack = Pack::Two, .coin_rewards = {"Collision20", "Collision21", "Collision22", "Collision23"}},
    {.pack = Pack::Three, .coin_rewards = {"Collision30", "Collision31", "Collision32", "Collision33"}},
    {.pack = Pack::Four, .coin_rewards = {"Collision40", "Collision41", "Collision42", "Collision43"}},
    {.pack = Pack::Five,
     .coin_rewards = {"Collision50", "Collision51", "Collision52", "Collision53"},
     .gercek_rewards = {"Collision500", "Collision511", "Collision522", "Collision533"},
     .advert_offer = true,
     .glowing_bay_marking = true,
     .menus_before_scoring = true,
     .controls_at_scoring = ControlsOff::HideObject,
     .controls_on_time_out = ControlsOff::HideObject},
    {.pack = Pack::Zaman,
     .coin_rewards = {"CollisionZaman0", "CollisionZaman1", "CollisionZaman2", "CollisionZaman3"},
     .prefixed_time_texts = false},
    {.pack = Pack::Z,
     .coin_rewards = {"Collisionz0", "Collisionz1", "Collisionz2", "Collisionz3"},
     .spare_z_fields = true,
     .controls_off_first_on_time_out = true},
    {.pack = Pack::None,
     .coin_rewards = {"CollisionScore0", "CollisionScore1", "CollisionScore2", "CollisionScore3"},
     .controls_found_by_tag = false,
     .controls_at_scoring = ControlsOff::HideObject},
};
static_assert(rows_follow_packs(kParkingManagerNames),
              "kParkingManagerNames has one row per pack, in the order of Pack");

// Seconds the car must stand parked before the level is scored.
inline constexpr float kParkingCountdown = 4.0f;

template <Pack P>
class ParkingManagerT : public engine::Component {
public:
    static constexpr ParkingManagerNames kNames = kParkingManagerNames[pack_index(P)];

    /// Bay flags kept by the bay sensors: the car or trailer covers body volume 2, 3, 4 and 1.
    /// [Default: false]
    bool t1 = false;
    bool t2 = false;
    bool t3 = false;
    bool t0 = false;
    /// Front marker inside the front volume; back marker inside the back volume. [Default: false]
    bool tFront = false;
    bool tBack = false;
    /// Finish menu holding the result panel, shown after scoring. [Default: none]
    engine::ObjectRef FinishMenu;
    /// Panel of the parking countdown. [Default: none]
    engine::ObjectRef TimerCountMen;
    /// On-screen driving controls; the object tagged "Neon" unless the pack's scenes set it. [Default: none]
    engine::ObjectRef Controller;
    /// Pack z only, unused: a button and an object the scenes wire up. [Default: none]
    engine::Handle<engine::Button> obj_button;  // scenes call it "_Obj"
    engine::ObjectRef Controllerz;
    /// Packs 5 and Baslangic: offer of a rewarded advert, shown with the finish menu. [Default: none]
    engine::ObjectRef OdukReklami;
    /// Failure menu, shown at time-out and at the collision limit. [Default: none]
    engine::ObjectRef FailedMenu;
    /// Coin reward for a finish with 0, 1, 2 and 3 collisions (scene names in the member
    /// table: "Collision20".. "Collision23" ...). [Units: coins] [Default: 3, 2, 1, 0]
    std::array<int32_t, 4> coinRewards{3, 2, 1, 0};
    /// Packs 5 and Baslangic: second-currency reward for 0..3 collisions ("Collision500" ...).
    /// [Units: gercek] [Default: 3, 2, 1, 0]
    std::array<int32_t, 4> gercekRewards{3, 2, 1, 0};
    /// Every bay flag was set in the most recent frame. [State]
    bool isFinish = false;
    /// The level has been scored; the per-frame step stops. [State]
    bool FinisheD = false;
    /// Scoring has run; it never runs twice. [State]
    bool Score = false;
    /// Show the countdown panel while the car is parked. [Default: true]
    bool canLoadinnn = true;
    /// Game time at which the parking countdown reaches 0. [Units: s] [State]
    float endTime = 0.0f;
    /// Parking countdown digits. [Default: none]
    engine::Handle<engine::Text> CountDownText;
    /// Collision count, written by the collision items. [Default: none]
    engine::Handle<engine::Text> CollistionCountText;
    /// Coin reward shown in the finish menu. [Default: none]
    engine::Handle<engine::Text> FinishScoreText;
    /// Packs 5 and Baslangic: second-currency reward shown in the finish menu. [Default: none]
    engine::Handle<engine::Text> FinishScoreTextG;
    /// Obstacle hits counted so far; only grows. [Limit: >= 0] [Default: 0]
    int32_t CollisionCount = 0;
    /// Bay marking, white while driving and green while parked. [Default: none]
    engine::Handle<engine::MeshRenderer> ParkRenderer;
    /// Packs 5 and Baslangic: on-screen copy of the bay marking (an object with an Image). [Default: none]
    engine::ObjectRef ParkRendererCanvas;
    /// Guide object the result panel shows and hides. [Default: none]
    engine::ObjectRef Helper;
    /// Played by the collision items on a counted hit. [Default: none]
    engine::Handle<engine::AudioSource> AlarmSound;
    /// Star pictures of the finish menu for 1, 2 and 3 stars. [Default: none]
    engine::ObjectRef star1;
    engine::ObjectRef star2;
    engine::ObjectRef star3;
    /// Clip names of the success and failure sounds. [Default: "success", "failure"]
    std::string clipSucces = "success";
    std::string clipLost = "failure";
    /// Plays the two clips; added to the manager's object at creation. [State]
    engine::Handle<engine::AudioSource> As;
    /// The level has a time limit. [Default: false]
    bool timeLimit = false;
    /// Panel of the time-limit clock, shown only with a time limit. [Default: none]
    engine::ObjectRef TimeDownMenu;
    /// Best time and this run's time in the finish menu. [Default: none]
    engine::Handle<engine::Text> bestTime;
    engine::Handle<engine::Text> currentTime;
    /// The time-limit clock. [Default: none]
    engine::Handle<engine::Text> _text;
    /// Seconds part of the time-limit clock; a minute boundary refills it with 59. [Units: s] [Default: 59]
    float seconds = 59.0f;
    /// Whole minutes of the time-limit clock. [Limit: >= 0] [Default: 0]
    float minutes = 0.0f;
    /// Says in the failure menu why the level failed: "Out of time" or "Too many hits". [Default: none]
    engine::Handle<engine::Text> FailedReason;
    /// Shown while the car stands over the bay but not yet straight or fully between the
    /// lines (the body volumes covered, a marker outside its end volume). [Default: none]
    engine::ObjectRef ParkHint;
    /// Shown over the bay icon while the car is parked, with colour-blind-safe colours on:
    /// a tick, so the state is never told by colour alone. [Default: none]
    engine::ObjectRef ParkedMark;
    /// Shown over the bay icon while the car is over the bay but not yet in, with
    /// colour-blind-safe colours on: a cross. [Default: none]
    engine::ObjectRef AlmostMark;

    void awake() override;
    void update() override;

    // One frame of the time-limit clock.
    void TimeDown();
    // The clock ran out: the level fails (once; a scored level never fails afterwards).
    void TimeFailed();
    // Finish-menu texts: the stored best time of the level and this run's clock.
    std::string ReadBestTime() const;
    std::string ReadCurrentTIme() const;

    // Names the cause in the failure menu.
    void show_failure_reason(const std::string& reason);
    // The car covers the bay but is not yet straight or fully in.
    bool almost_parked() const { return t0 && t1 && t2 && t3 && !(tFront && tBack); }

    // Whether a finish is waiting for its 4 seconds.
    bool finish_pending() const;
    // Takes the manager out of the level (collision limit): its per-frame step and any pending
    // finish stop at once, and the component goes at the end of the frame.
    void remove_from_level();
    bool removed() const { return pending_destroy(); }

private:
    engine::Routine CreationSequence();
    engine::Routine CheckTimeToFinisheD();
    bool bay_flags_all_set() const { return t0 && t2 && t3 && t1 && tFront && tBack; }
    void show_bay_colour(const engine::Color& colour);
    void restart_countdown();
    void show_countdown();
    void score_level();
    void show_nothing_gained();
    void apply_scoring_row(int collisions, std::optional<int32_t> level);
    void apply_best_time(int32_t level);
    // The time-limit clock a finish records (minutes, seconds).
    BestTime clock() const;
    // The level runs a time limit (its own clock, or the unsuffixed pack's standalone one).
    bool runs_clock() const;
    // The finish menu's two time labels.
    void show_finish_times();
    void apply_unlock_rule(std::optional<int32_t> level);
    void take_controls_away(ControlsOff how);
    void play_clip(const std::string& clip);

    engine::RoutineHandle finish_;
    bool failed_ = false;
    bool colour_blind_ = false;  // the player's option, read at creation
    options::StateColours colours_ = options::state_colours(false);
    double started_at_ = 0.0;    // game time at creation
    float parked_after_ = 0.0f;  // seconds from creation to the last time the car stood parked
};

// The failure menu's reasons.
inline constexpr const char* kFailedOutOfTime = "Out of time";
inline constexpr const char* kFailedTooManyHits = "Too many hits";

PARKADE_PACK_MEMBERS(ParkingManager, ParkingManagerT)

// Registers every member under its game name ("ParkingManager2" ... "ParkingManager").
void register_parking_managers(engine::TypeRegistry& reg);

}  // namespace game
