/*
 * Steps the saved control family and frame cap through their choices when a button is pressed.
 * Each press works out the next value from the saved one, stores it, hands it to the running input
 * system or renderer if there is one, then redraws both labels from the store.
 */
#include "game/vehicle/play_options.h"

#include <algorithm>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"
#include "game/game_state/saved_progress.h"
#include "game/vehicle/input_system.h"

namespace game {
namespace {

constexpr int kDefaultFrameCap = 60;
// The choices the button steps through; -1 is unlimited.
constexpr int kFrameCapChoices[] = {30, 60, 120, -1};

// Without a preference store this reads 0, which means automatic controls and the default frame
// cap.
int32_t saved(engine::Engine& e, const char* key) {
    return e.has_prefs() ? e.prefs().get_int(key) : 0;
}

void store(engine::Engine& e, const char* key, int32_t value) {
    if (!e.has_prefs()) return;
    engine::PrefScope scope(e.prefs());
    e.prefs().set_int(key, value);
    keep_action(scope, e);
}

}  // namespace

// For example, 5 becomes 15 and 5000 becomes 1000, while 90 stays 90 although the button never
// offers it.
int frame_cap(int32_t value) {
    if (value == 0) return kDefaultFrameCap;
    if (value < 0) return -1;
    return std::clamp(value, 15, 1000);
}

std::string frame_cap_label(int fps) {
    return fps > 0 ? "Frame rate: " + std::to_string(fps) : "Frame rate: unlimited";
}

void PlayOptions::start() {
    show();
}

// Either label may be unset; the other is still written.
void PlayOptions::show() const {
    if (engine::Text* t = controlsLabel.get()) t->text = control_family_label(saved_control_family(engine()));
    if (engine::Text* t = frameCapLabel.get()) t->text = frame_cap_label(frame_cap(saved(engine(), kFrameCapKey)));
}

void PlayOptions::CycleControls() {
    // The remainder wraps the last family, 2, back to 0.
    const auto next =
        static_cast<ControlFamily>((static_cast<int32_t>(saved_control_family(engine())) + 1) % kControlFamilyCount);
    store(engine(), kControlsKey, static_cast<int32_t>(next));
    if (InputSystem* input = engine().find_first<InputSystem>()) input->set_control_family(next);
    show();
}

void PlayOptions::CycleFrameCap() {
    const int now = frame_cap(saved(engine(), kFrameCapKey));
    // A saved cap outside the list, such as 90, is not found and restarts at 30, as does the last
    // entry, -1; 60 moves on to 120.
    const auto* it = std::find(std::begin(kFrameCapChoices), std::end(kFrameCapChoices), now);
    const int next =
        it == std::end(kFrameCapChoices) || it + 1 == std::end(kFrameCapChoices) ? kFrameCapChoices[0] : *(it + 1);
    store(engine(), kFrameCapKey, next);
    // The renderer gets -1 unchanged for unlimited.
    if (engine::Renderer* renderer = engine().renderer()) renderer->set_target_frame_rate(next);
    show();
}

void register_play_options(engine::TypeRegistry& reg) {
    reg.add<PlayOptions>("PlayOptions")
        .field("controlsLabel", &PlayOptions::controlsLabel)
        .field("frameCapLabel", &PlayOptions::frameCapLabel)
        .op("CycleControls", &PlayOptions::CycleControls)
        .op("CycleFrameCap", &PlayOptions::CycleFrameCap);
}

}  // namespace game
