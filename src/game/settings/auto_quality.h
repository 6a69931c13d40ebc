// The display as the player left it, and quality that fits the device.
//
// Once per run, when the first scene's SettingsLoader starts, the saved display and sound
// choices are applied: quality level, master volume, full screen and the screen mode of the
// option panel. Only choices the player has made act; a missing key leaves the engine as it is.
//
// "Auto quality" (off unless the player switches it on: it moves the quality level and the
// render scale away from what was chosen) watches the frame interval against the frame cap's
// budget. While frames stay over budget for a few seconds it lowers the render scale a step at
// a time, then the quality band, and says so on screen (the engine's notice); while they fit it tries
// the step above again, waiting twice as long after each raise that did not hold. "RenderScale"
// is the player's own scale of the 3D picture, the top of that ladder.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Engine;
}

namespace game {

// The decisions of auto quality from frame intervals alone (no engine), so they can be tried
// with any sequence of frames.
class AutoQualityController {
public:
    static constexpr float kOverFactor = 1.2f;   // a frame interval above budget x this is too slow
    static constexpr float kFitFactor = 1.05f;   // at most budget x this fits
    static constexpr float kOverSeconds = 3.0f;  // too slow this long: one step down
    static constexpr float kFirstRaiseSeconds = 8.0f;
    static constexpr float kLongestRaiseSeconds = 120.0f;
    static constexpr float kRaiseHoldSeconds = 6.0f;  // a step down this soon after a raise: it did not hold

    // One frame of `seconds` against a budget of `budget` seconds a frame: -1 lower one step,
    // +1 raise one step, 0 stay. `can_lower` / `can_raise`: whether the ladder has a step there.
    int frame(float seconds, float budget, bool can_lower, bool can_raise);
    void reset();
    float smoothed() const { return smoothed_; }
    float raise_wait() const { return raise_wait_; }

private:
    float smoothed_ = 0.0f;  // exponential average of the interval
    bool primed_ = false;
    float over_for_ = 0.0f;
    float fit_for_ = 0.0f;
    float since_raise_ = 1e9f;
    float raise_wait_ = kFirstRaiseSeconds;
};

// The steps auto quality moves along: the render scale first, then the quality band.
struct QualityStep {
    int level;
    float scale;
    bool operator==(const QualityStep&) const = default;
};
std::vector<QualityStep> quality_ladder(int level, float scale);

// Render scales offered on the settings screen ("RenderScale" holds the index).
inline constexpr float kRenderScales[] = {1.0f, 0.85f, 0.7f, 0.5f};
float render_scale_choice(int index);

// Session state on an object of the engine's persistent scene: whether the saved display
// choices were applied this run, and auto quality's place on its ladder.
class QualityGovernor : public engine::Component {
public:
    void update() override;

    // The player's choices as saved now ("AutoQuality", "RenderScale").
    void refresh_choices();
    bool enabled() const { return enabled_; }
    int step() const { return step_; }
    const std::vector<QualityStep>& ladder() const { return ladder_; }

private:
    friend QualityGovernor& quality_governor(engine::Engine& eng);
    void apply_saved_display();
    void rebase();
    void go_to(int step, bool tell);

    AutoQualityController controller_;
    std::vector<QualityStep> ladder_;
    int step_ = 0;
    bool enabled_ = false;
    float chosen_scale_ = 1.0f;
    // What this governor last set, to notice a change made elsewhere (a quality list).
    int applied_level_ = -1;
    float applied_scale_ = -1.0f;
};

// The engine's governor, made (and the saved display choices applied) on first use.
QualityGovernor& quality_governor(engine::Engine& eng);

}  // namespace game
