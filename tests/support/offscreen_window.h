// An offscreen GL window for tests that read pixels back (SDL's offscreen driver, no display).
#pragma once

#include <cstdlib>
#include <string>

#include "engine/platform/window.h"

namespace test_support {

// Owned by the caller; nullptr with `error` set where no GL context can be made.
inline engine::Window* make_offscreen_window(int width, int height, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions o;
    o.width = width;
    o.height = height;
    o.offscreen = true;
    o.vsync = false;
    return engine::Window::create(o, error).release();
}

}  // namespace test_support
