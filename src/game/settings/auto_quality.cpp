/*
 * Restores the saved display and sound choices and moves render quality down or up to hold the
 * frame budget. quality_governor() finds or makes the component that keeps this state in the
 * persistent scene. Its update() hands each frame interval to the controller, whose answer moves
 * it along a ladder with the chosen quality at step 0. What the renderer reports after a change is
 * remembered; a later mismatch means something else changed it, and the ladder is rebuilt from
 * there.
 */
#include "game/settings/auto_quality.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "game/game_state/player_options.h"
#include "game/settings/settings_keys.h"

namespace game {

namespace keys = settings_keys;

// --- the controller ----------------------------------------------------------------------------

int AutoQualityController::frame(float seconds, float budget, bool can_lower, bool can_raise) {
    // Rejected before any state changes: a single NaN would otherwise stay in the running average
    // until a reset.
    if (!std::isfinite(seconds) || seconds <= 0.0f || budget <= 0.0f) return 0;
    // Smoothed over about ten frames: one hitch (a scene load) does not count as slow for long.
    smoothed_ = primed_ ? smoothed_ + (seconds - smoothed_) * 0.1f : seconds;
    primed_ = true;
    since_raise_ += seconds;
    // With a budget of 16.7 ms, an average above 20 ms is slow and one up to 17.5 ms fits. Between
    // the two both timers are cleared, so only an unbroken stretch on one side leads to a step.
    if (smoothed_ > budget * kOverFactor) {
        over_for_ += seconds;
        fit_for_ = 0.0f;
    } else if (smoothed_ <= budget * kFitFactor) {
        fit_for_ += seconds;
        over_for_ = 0.0f;
    } else {
        over_for_ = 0.0f;
        fit_for_ = 0.0f;
    }
    if (over_for_ >= kOverSeconds && can_lower) {
        // Each raise that fails within 6 s doubles the wait before the next try: 8, 16, 32, 64,
        // then 120 s at the cap. Only reset() shortens it again.
        if (since_raise_ < kRaiseHoldSeconds) raise_wait_ = std::min(raise_wait_ * 2.0f, kLongestRaiseSeconds);
        over_for_ = 0.0f;
        fit_for_ = 0.0f;
        // Far beyond the hold time, so that a second step down in a row is not taken for another
        // failed raise.
        since_raise_ = 1e9f;
        primed_ = false;  // the next frames are drawn at the new step
        return -1;
    }
    if (fit_for_ >= raise_wait_ && can_raise) {
        fit_for_ = 0.0f;
        since_raise_ = 0.0f;
        primed_ = false;
        return 1;
    }
    return 0;
}

void AutoQualityController::reset() {
    *this = AutoQualityController{};
}

// Level 3 at scale 0.85 gives {3, 0.85}, {3, 0.7}, {3, 0.5}, {1, 0.5}. Offered scales that are not
// below the last step are skipped, and the small tolerance stops a rounding difference from adding
// the same scale twice.
std::vector<QualityStep> quality_ladder(int level, float scale) {
    std::vector<QualityStep> steps{{level, scale}};
    for (const float s : kRenderScales) {
        if (s < steps.back().scale - 1e-4f) steps.push_back({level, s});
    }
    // Then a band at a time (two levels), at the smallest scale.
    for (int l = level - 2; l >= 0; l -= 2) steps.push_back({l, steps.back().scale});
    return steps;
}

// An index outside the table takes the nearest end: -1 gives 1.0 and 9 gives 0.5.
float render_scale_choice(int index) {
    constexpr int n = static_cast<int>(std::size(kRenderScales));
    return kRenderScales[std::clamp(index, 0, n - 1)];
}

// --- the governor -----------------------------------------------------------------------------

namespace {

constexpr const char* kHolderName = "QualityGovernor";
constexpr float kDefaultBudget = 1.0f / 60.0f;  // an uncapped frame rate is judged against 60 fps

std::string percent(float scale) {
    return std::to_string(static_cast<int>(std::lround(scale * 100.0f))) + "%";
}

}  // namespace

QualityGovernor& quality_governor(engine::Engine& eng) {
    for (const auto& root : eng.persistent().roots()) {
        if (root->name() != kHolderName) continue;
        if (auto* g = root->get_component<QualityGovernor>()) return *g;
    }
    engine::SceneObject* holder = eng.create_object(kHolderName);
    eng.dont_destroy_on_load(holder);
    auto* g = holder->add_component<QualityGovernor>();
    // Saved settings go first, because refresh_choices() takes the renderer's level at that moment
    // as the top of the ladder.
    g->apply_saved_display();
    g->refresh_choices();
    return *g;
}

void QualityGovernor::apply_saved_display() {
    if (!engine().has_prefs()) return;
    engine::PrefStore& prefs = engine().prefs();
    engine::Renderer* r = engine().renderer();
    if (r && prefs.has_key(keys::kQuality)) r->set_quality_level(prefs.get_int(keys::kQuality), true);
    if (prefs.has_key(keys::kMVolume)) engine().audio().set_mixer_float("volume", prefs.get_float(keys::kMVolume));
    if (!r) return;
    // Windowed is how every run starts; a saved full screen (1) is put back, and a saved
    // windowed choice leaves a command line's --fullscreen alone.
    const bool full = prefs.get_int(keys::kToggleState) == 1;
    // Done before the resolution, whose call below passes on the renderer's full-screen state.
    if (full) r->set_fullscreen(true);
    if (prefs.has_key(keys::kResolutionOption)) {
        const std::vector<engine::DisplayMode> modes = r->display_modes();
        const int i = prefs.get_int(keys::kResolutionOption);
        // The saved value is an index into the modes reported now, and that list may be shorter
        // than when the choice was stored.
        if (i >= 0 && static_cast<size_t>(i) < modes.size()) {
            const engine::DisplayMode& m = modes[static_cast<size_t>(i)];
            if (glm::ivec2(m.width, m.height) != r->screen_size())
                r->set_resolution(m.width, m.height, r->fullscreen());
        }
    }
}

void QualityGovernor::refresh_choices() {
    engine::Renderer* r = engine().renderer();
    const bool first = ladder_.empty();
    const bool was_enabled = enabled_;
    const float was_scale = chosen_scale_;
    enabled_ = engine().has_prefs() && options::option(engine().prefs(), options::kAutoQuality) == 1;
    chosen_scale_ =
        engine().has_prefs() ? render_scale_choice(options::option(engine().prefs(), options::kRenderScale)) : 1.0f;
    // Unchanged choices keep the current step and timers. The first call goes on regardless, as
    // there is no ladder yet.
    if (!r || (!first && was_enabled == enabled_ && was_scale == chosen_scale_)) return;
    // A new choice starts from the top of the ladder: the chosen level at the chosen scale (a
    // scale never chosen leaves the renderer's own).
    const int level = first ? r->quality_level() : ladder_.front().level;
    // Auto quality may have lowered the renderer's level, so the one from the ladder's top is put
    // back before rebase() reads the renderer.
    if (r->quality_level() != level) r->set_quality_level(level, true);
    if (!first || (engine().has_prefs() && engine().prefs().has_key(options::kRenderScale))) {
        r->set_render_scale(chosen_scale_);
    }
    rebase();
}

void QualityGovernor::rebase() {
    engine::Renderer* r = engine().renderer();
    if (!r) return;
    ladder_ = quality_ladder(r->quality_level(), r->render_scale());
    step_ = 0;
    controller_.reset();
    applied_level_ = r->quality_level();
    applied_scale_ = r->render_scale();
}

void QualityGovernor::go_to(int step, bool tell) {
    engine::Renderer* r = engine().renderer();
    if (!r || step < 0 || static_cast<size_t>(step) >= ladder_.size()) return;
    const QualityStep from = ladder_[static_cast<size_t>(step_)];
    const QualityStep to = ladder_[static_cast<size_t>(step)];
    step_ = step;
    if (to.level != r->quality_level()) r->set_quality_level(to.level, true);
    r->set_render_scale(to.scale);
    // Read back instead of copied from `to`, so that a value the renderer adjusted would not look
    // like an outside change in update().
    applied_level_ = r->quality_level();
    applied_scale_ = r->render_scale();
    if (!tell) return;
    const bool lower = step > 0 && (to.level < from.level || to.scale < from.scale);
    const char* quality = engine::Renderer::quality_levels()[static_cast<size_t>(to.level)].name;
    std::string text = "Auto quality: ";
    // Neighbouring steps differ in level or in scale, not both, so naming one change is enough.
    if (to.level != from.level) {
        text += std::string(lower ? "quality lowered to " : "quality back to ") + quality;
    } else {
        text += std::string(lower ? "render scale lowered to " : "render scale back to ") + percent(to.scale);
    }
    if (lower) text += " to keep the frame rate";
    engine().tell_player(text);
}

void QualityGovernor::update() {
    engine::Renderer* r = engine().renderer();
    if (!r) return;
    // A quality list or a scale set elsewhere is the new top of the ladder.
    if (r->quality_level() != applied_level_ || std::abs(r->render_scale() - applied_scale_) > 1e-4f) rebase();
    if (!enabled_) return;
    const int fps = r->target_frame_rate();
    const float budget = fps > 0 ? 1.0f / static_cast<float>(fps) : kDefaultBudget;
    const bool can_lower = static_cast<size_t>(step_) + 1 < ladder_.size();
    // Unscaled time judges the real frame interval even while the game is paused or slowed.
    const int move = controller_.frame(engine().time().unscaled_delta_time, budget, can_lower, step_ > 0);
    // Lower quality has the higher index, hence the subtraction: from step 2, -1 leads to step 3
    // and +1 to step 1.
    if (move != 0) go_to(step_ - move, true);
}

}  // namespace game
