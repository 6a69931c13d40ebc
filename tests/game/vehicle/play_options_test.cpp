/*
 * Steps the two play options through a full cycle and checks after each press that the label, the
 * saved preference and the live setting agree. The input component and the renderer share one
 * engine with the options, so a press has to reach them without another frame. The first frame
 * must run before any press, as it fills in the labels.
 */
#include "game/vehicle/play_options.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/vehicle/input_system.h"

namespace {

TEST(PlayOptions, EachPressStepsToTheNextChoiceSavesItAndAppliesIt) {
    game::register_game_types();
    engine::PrefStore prefs(":memory:");
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::Renderer renderer(nullptr);
    eng.add_module(&renderer);
    eng.set_prefs(&prefs);
    auto* input = eng.create_object("Car")->add_component<game::InputSystem>();
    auto* options = eng.create_object("Options")->add_component<game::PlayOptions>();
    auto* controls = eng.create_object("Controls")->add_component<engine::Text>();
    auto* fps = eng.create_object("Fps")->add_component<engine::Text>();
    options->controlsLabel = engine::Handle<engine::Text>(controls);
    options->frameCapLabel = engine::Handle<engine::Text>(fps);
    eng.run_frame();
    EXPECT_EQ(controls->text, "Controls: automatic");
    EXPECT_EQ(fps->text, "Frame rate: 60");

    const char* families[] = {"Controls: keyboard", "Controls: on-screen", "Controls: automatic"};
    for (int i = 0; i < 3; ++i) {
        options->CycleControls();
        EXPECT_EQ(controls->text, families[i]);
        // The cycle starts at 0, automatic, so three presses save 1, 2 and then 0 again.
        EXPECT_EQ(prefs.get_int("Controls"), (i + 1) % 3);
        EXPECT_EQ(static_cast<int>(input->control_family()), (i + 1) % 3);
    }
    struct Step {
        int fps;
        const char* label;
    };
    // Starting from 60, four presses return to 60; unlimited is represented by -1.
    const Step steps[] = {
        {120, "Frame rate: 120"}, {-1, "Frame rate: unlimited"}, {30, "Frame rate: 30"}, {60, "Frame rate: 60"}};
    for (const Step& s : steps) {
        options->CycleFrameCap();
        EXPECT_EQ(fps->text, s.label);
        EXPECT_EQ(renderer.target_frame_rate(), s.fps);
        // The saved number is compared through frame_cap because it need not be the rate itself: 0
        // stands for 60.
        EXPECT_EQ(game::frame_cap(prefs.get_int("FrameCap")), s.fps);
    }
    EXPECT_EQ(game::frame_cap(0), 60);
    // A very low saved rate is raised: 5 becomes 15.
    EXPECT_EQ(game::frame_cap(5), 15);
}

}  // namespace
