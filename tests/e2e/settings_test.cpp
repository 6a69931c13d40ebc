// The settings screen as a player meets it: reached from the main menu, every choice saved at
// once and there again after a restart; colour grading and the wet showroom floor on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/kit/color_grading.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"
#include "game/settings/fps.h"
#include "game/settings/mirror_reflection.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

// Takes the full scene path. A missing object fails the test but does not stop it, and the null
// that comes back would be dereferenced by the callers that chain straight onto the result.
template <class T>
T* widget(GameRun& run, const std::string& path) {
    engine::SceneObject* o = run.engine->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->get_component<T>() : nullptr;
}

// The frame rate overlay counts as on when the camera object carries the component; a scene
// without a camera counts as off.
bool has_overlay(GameRun& run) {
    engine::SceneObject* cam = run.engine->find("Camera");
    return cam && cam->get_component<game::FPS>() != nullptr;
}

// Exactly `chosen` of the steering buttons shows itself picked.
bool steering_marked(GameRun& run, const std::string& chosen) {
    // The chosen button's own colour is the reference, so no highlight colour is fixed here. The
    // chosen one matches itself, so a count of 1 means both others differ; three buttons of one
    // colour give 3 and fail. The path passed in must be one of the three listed below.
    const engine::Color picked = widget<engine::Image>(run, chosen)->color;
    int alike = 0;
    for (const char* b : {"UI/Wheel", "UI/Arrows", "UI/Tilt"}) alike += widget<engine::Image>(run, b)->color == picked;
    return alike == 1;
}

TEST(SettingsEndToEnd, TheMenuOpensSettingsAndEveryChoiceIsThereAfterARestart) {
    const auto path = e2e::temp_prefs("settings");
    engine::log::Capture cap;
    cap.silence(true);
    {
        // The block closes this run before the next one opens the same path, so the later runs can
        // learn the choices only from what was stored.
        GameRun run(path);
        run.input.quit_at_end = false;
        ASSERT_TRUE(run.start("startup"));
        run.run(30);
        ASSERT_EQ(run.engine->active_scene_name(), "anamenu");
        auto* button = widget<engine::Button>(run, "UI/Settings");
        ASSERT_NE(button, nullptr);
        button->click();
        run.run(10);
        ASSERT_EQ(run.engine->active_scene_name(), "Settings");
        EXPECT_TRUE(widget<engine::Toggle>(run, "UI/AmbientSound")->isOn);  // seeded on the first run

        widget<engine::Toggle>(run, "UI/ShowFPS")->set_is_on(true);
        widget<engine::Toggle>(run, "UI/VSync")->set_is_on(true);
        widget<engine::Toggle>(run, "UI/AmbientSound")->set_is_on(false);
        widget<engine::Dropdown>(run, "UI/TexturesRow/Textures")->set_value(2);
        widget<engine::Dropdown>(run, "UI/QualityRow/Quality")->set_value(4);
        widget<engine::Slider>(run, "UI/Volume")->set_value(-12.0f);
        EXPECT_TRUE(steering_marked(run, "UI/Wheel"));  // no choice saved yet: the wheel
        widget<engine::Button>(run, "UI/Arrows")->click();
        // No frame has run since the click, so the click itself must repaint the buttons.
        EXPECT_TRUE(steering_marked(run, "UI/Arrows")) << "the press shows at once";
        // The overlay and the renderer settings are looked at only after two more frames.
        run.run(2);
        EXPECT_TRUE(has_overlay(run));
        EXPECT_EQ(run.renderer->texture_limit(), 2);
        EXPECT_EQ(run.renderer->quality_level(), 4);
        EXPECT_EQ(run.renderer->pipeline().name, "High");  // the renderer configuration of levels 4 and 5
    }
    {
        // A restart: the main menu already runs at the saved quality and volume.
        GameRun menu(path);
        menu.input.quit_at_end = false;
        ASSERT_TRUE(menu.start("startup"));
        menu.run(10);
        ASSERT_EQ(menu.engine->active_scene_name(), "anamenu");
        // The settings screen has not been opened in this run, so the saved level must have been
        // applied on the way to the menu.
        EXPECT_EQ(menu.renderer->quality_level(), 4);
        float db = 0.0f;
        ASSERT_TRUE(menu.engine->audio().get_mixer_float("volume", db));
        EXPECT_FLOAT_EQ(db, -12.0f);
    }
    GameRun run(path);  // a restart on the same device
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("Settings"));
    run.run(3);
    EXPECT_TRUE(widget<engine::Toggle>(run, "UI/ShowFPS")->isOn);
    EXPECT_TRUE(widget<engine::Toggle>(run, "UI/VSync")->isOn);
    EXPECT_FALSE(widget<engine::Toggle>(run, "UI/AmbientSound")->isOn);
    // The first run never touched this toggle, so it must still be off: saving the other choices
    // does not spill into it.
    EXPECT_FALSE(widget<engine::Toggle>(run, "UI/ColorGrading")->isOn);
    EXPECT_EQ(widget<engine::Dropdown>(run, "UI/TexturesRow/Textures")->value, 2);
    EXPECT_EQ(widget<engine::Dropdown>(run, "UI/QualityRow/Quality")->value, 4);
    EXPECT_FLOAT_EQ(widget<engine::Slider>(run, "UI/Volume")->value, -12.0f);
    // Pressing Arrows is stored as 1.
    EXPECT_EQ(run.prefs.get_int("ControlType"), 1);
    EXPECT_TRUE(steering_marked(run, "UI/Arrows"));
    EXPECT_TRUE(has_overlay(run));
    EXPECT_EQ(run.renderer->texture_limit(), 2);
    EXPECT_EQ(run.renderer->vsync_count(), 1);
}

// Sum of absolute channel differences over the 3D picture below the panel.
long picture_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
    // Only the bottom quarter of the rows is summed, for a height of 720 rows 540 to 719. Pixels
    // are four bytes wide and the fourth is skipped. The bytes widen to int before the
    // subtraction, so a negative difference survives until its absolute value is taken.
    long sum = 0;
    for (int y = h * 3 / 4; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            for (int c = 0; c < 3; ++c) sum += std::abs(a[i + c] - b[i + c]);
        }
    }
    return sum;
}

TEST(SettingsEndToEnd, ColourGradingChangesThePictureAndTheWetFloorMirrorsTheCar) {
    const auto path = e2e::temp_prefs("settings_picture");
    GameRun run(path, /*render=*/true);
    if (!run.window) GTEST_SKIP() << "no offscreen GL context here";
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("Settings"));
    run.run(3);
    std::vector<uint8_t> plain, graded;
    int w = 0, h = 0;
    // The reference picture has to be taken before grading is switched on. Both pictures are
    // indexed with the size from the latest read, so the size must not change between them.
    ASSERT_TRUE(run.renderer->read_pixels(plain, w, h));

    widget<engine::Toggle>(run, "UI/ColorGrading")->set_is_on(true);
    run.run(2);
    ASSERT_TRUE(run.renderer->read_pixels(graded, w, h));
    EXPECT_TRUE(run.renderer->stats().graded);
    // The limit is the pixels in the bottom quarter times three channels times 6, so the average
    // change per channel must exceed 6. At 1280 by 720 that is 1280 * 180 * 3 * 6 = 4147200.
    EXPECT_GT(picture_difference(plain, graded, w, h), static_cast<long>(w) * (h / 4) * 3 * 6)
        << "grading should move every channel by several steps on average";

    // Below the car the pad shows it upside down: red where only the grey pad would be.
    auto* cam = run.engine->find("Camera")->get_component<engine::Camera>();
    const glm::vec3 s = cam->world_to_screen_point({0.0f, -0.55f, 0.0f});
    // Screen points count y upwards from the bottom while the picture's rows run down from the
    // top, hence the flip: with a height of 720, a y of 200 is row 519.
    const int x = static_cast<int>(s.x), y = h - 1 - static_cast<int>(s.y);
    auto red_at = [&](const std::vector<uint8_t>& px) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        // Red must exceed 80 and be more than double the stronger of green and blue. A pixel of
        // 120, 50, 40 passes since 120 > 100; an even grey of 120 fails since 120 is not above
        // 240. The floor keeps nearly black pixels from passing on ratio alone.
        return px[i] > 80 && px[i] > 2 * std::max(px[i + 1], px[i + 2]);
    };
    EXPECT_TRUE(red_at(graded)) << "no mirrored car at " << x << "," << y;
    // Grading stays on and the same pixel is read again, so the mirror is the one setting changed
    // between the two red checks.
    run.engine->find("WetPad")->get_component<game::MirrorReflection>()->set_enabled(false);
    run.run(2);
    std::vector<uint8_t> dry;
    ASSERT_TRUE(run.renderer->read_pixels(dry, w, h));
    EXPECT_FALSE(red_at(dry));
}

}  // namespace
