// The game on OpenGL ES 3.0, the API of phones and of WebGL 2 in browsers: Mesa gives an ES
// context offscreen, so every shader is compiled in its ES form and every scene drawn with
// the calls ES has, here on a desktop, before a browser ever sees them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/input/replay_input.h"
#include "engine/render/gl_util.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"
#include "tests/e2e/game_run.h"

namespace {

TEST(GlesEndToEnd, EveryMainSceneDrawsOnAnEsContextWithoutShaderOrGlErrors) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    game::register_game_types();
    const auto prefs = e2e::temp_prefs("gles");
    e2e::first_start(prefs);
    for (const char* scene : {"anamenu", "Baslangic", "Garage"}) {
        SCOPED_TRACE(scene);
        engine::log::Capture capture;
        capture.silence(true);
        engine::RuntimeOptions o;
        o.engine = {.content_dir = e2e::content_dir(), .fixed_dt = 0.02f};
        o.prefs_path = prefs;
        o.input_module = std::make_unique<engine::ReplayInput>();
        engine::WindowOptions window;
        window.width = 640;
        window.height = 360;
        window.offscreen = true;
        window.vsync = false;
        window.gles = true;
        o.window = window;
        engine::RuntimeError error;
        auto run = engine::Runtime::create(std::move(o), error);
        if (!run) GTEST_SKIP() << "no OpenGL ES context here: " << error.message;
        ASSERT_TRUE(engine::gl::context_is_es());
        ASSERT_TRUE(run->start(scene));
        for (int i = 0; i < 20; ++i) run->run_frame();
        for (const std::string& line : capture.lines()) {
            EXPECT_EQ(line.find("shader"), std::string::npos) << line;
            EXPECT_EQ(line.find("GL error"), std::string::npos) << line;
            EXPECT_EQ(line.find("link:"), std::string::npos) << line;
        }
    }
}

}  // namespace
