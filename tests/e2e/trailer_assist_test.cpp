// The trailer-reversing assist in a real towing level (Baslangic level 6, the sixth of the pack): the car backs up to
// the trailer and couples it, pulls forwards, then reverses with a touch of steering. With the
// assist the trailer follows the input the player gives it and backs up straight once the
// input is centred; without it the same touch folds the trailer, and the jack-knife warning
// shows on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_frame.h"
#include "engine/input/keys.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/gui_label.h"
#include "engine/ui/ui_module.h"
#include "game/game_state/player_options.h"
#include "game/vehicle/trailer.h"
#include "game/vehicle/trailer_assist.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;
using engine::Key;

// `count` frames holding `keys` (pressed on the first of them).
void hold(std::vector<engine::InputFrame>& out, int count, std::initializer_list<Key> keys) {
    for (int i = 0; i < count; ++i) {
        engine::InputFrame f;
        f.dt = 0.02f;
        for (Key k : keys) {
            f.keys.set(static_cast<size_t>(k));
            if (i == 0) f.keys_down.set(static_cast<size_t>(k));
        }
        out.push_back(f);
    }
}

struct Reverse {
    float worst_hitch = 0.0f;  // degrees, largest |car heading - trailer heading| while reversing
    float end_hitch = 0.0f;
    float sideways = 0.0f;  // metres the trailer ended off the line it started reversing on
    float distance = 0.0f;  // metres the trailer backed up
    bool warned = false;
    bool warning_shown = false;  // on the screen at the end
};

Reverse reverse_with_a_touch_of_steering(bool assist) {
    const auto path = e2e::temp_prefs(std::string("trailer_assist_") + (assist ? "on" : "off"));
    e2e::first_start(path);
    {
        engine::PrefStore store(path);
        store.set_int("tepubaslangic", 5);
        store.set_int(game::options::kTrailerAssist, assist ? 1 : 0);
    }
    Reverse out;
    GameRun run(path);
    run.input.quit_at_end = false;
    engine::log::Capture quiet;
    quiet.silence(true);
    EXPECT_TRUE(run.start("Baslangic"));
    run.run(1);  // the level shows and spawns the chosen car
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    auto* helper = car ? car->get_component<game::TrailerAssist>() : nullptr;
    EXPECT_TRUE(car && helper);
    if (!car || !helper) return out;

    // Back up into the coupling (the shipped replay's moves), then R again and up the lane.
    std::vector<engine::InputFrame> drive;
    hold(drive, 9, {});
    hold(drive, 2, {Key::R});
    hold(drive, 5, {});
    hold(drive, 28, {Key::W});
    hold(drive, 60, {});
    hold(drive, 2, {Key::R});
    hold(drive, 5, {});
    hold(drive, 130, {Key::W});
    hold(drive, 120, {});
    run.input.set_frames(drive);
    run.run(static_cast<int>(drive.size()));
    const game::Trailer* trailer = car->get_component_in_children<game::Trailer>();
    EXPECT_TRUE(trailer && trailer->isActive) << "the trailer did not couple";
    if (!trailer) return out;
    EXPECT_LT(std::abs(helper->hitch_angle()), 3.0f) << "car and trailer stand in line before reversing";

    // Reverse: a short touch of right steering, then the input centred.
    const glm::vec3 start = trailer->transform().position();
    const glm::vec3 line = -car->transform().forward();
    std::vector<engine::InputFrame> back;
    hold(back, 2, {Key::R});
    hold(back, 5, {});
    hold(back, 12, {Key::W, Key::D});
    hold(back, 110, {Key::W});
    hold(back, 60, {Key::Space});
    run.input.set_frames(back);
    for (size_t i = 0; i < back.size(); ++i) {
        run.run(1);
        out.worst_hitch = std::max(out.worst_hitch, std::abs(helper->hitch_angle()));
        out.warned = out.warned || helper->warning();
    }
    out.end_hitch = helper->hitch_angle();
    const glm::vec3 moved = trailer->transform().position() - start;
    out.distance = glm::dot(moved, line);
    out.sideways = std::abs(glm::length(glm::vec2(moved.x, moved.z) - glm::vec2(line.x, line.z) * out.distance));

    // The warning the HUD draws this frame (a headless run draws nothing, so the frame's
    // labels are asked for here as the renderer asks for them).
    if (engine::UiModule* ui = run.engine->ui()) {
        helper->on_gui();
        for (const engine::ui::GuiLabel& l : ui->queued_labels()) {
            if (l.text.find("JACK-KNIFE") != std::string::npos) out.warning_shown = true;
        }
    }
    return out;
}

TEST(TrailerAssistEndToEnd, ReversingATowedTrailerTheAssistKeepsItStraightAndWithoutItTheWarningShows) {
    const Reverse on = reverse_with_a_touch_of_steering(true);
    const Reverse off = reverse_with_a_touch_of_steering(false);
    SCOPED_TRACE(testing::Message() << "assist on: worst " << on.worst_hitch << " end " << on.end_hitch << " deg, "
                                    << on.sideways << " m off over " << on.distance << " m; off: worst "
                                    << off.worst_hitch << " end " << off.end_hitch << " deg");
    EXPECT_GT(on.distance, 4.0f) << "the trailer did not back up";
    EXPECT_LT(std::abs(on.end_hitch), 5.0f) << "the assist does not bring the trailer back in line";
    EXPECT_LT(on.worst_hitch, game::kJackKnifeDeg);
    EXPECT_LT(on.sideways, 1.5f) << "the assisted trailer left its lane";
    EXPECT_FALSE(on.warned);
    EXPECT_FALSE(on.warning_shown);

    EXPECT_GT(off.worst_hitch, game::kJackKnifeDeg) << "the same touch does not fold the trailer without the assist";
    EXPECT_TRUE(off.warned);
    EXPECT_TRUE(off.warning_shown) << "the warning is not on the screen";
}

}  // namespace
