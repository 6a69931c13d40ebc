// The game window and its OpenGL 3.3 core context (OpenGL ES 3.0, WebGL 2, in a browser).
//
// A desktop run opens a resizable window; a headless run that still needs pictures (tests,
// --screenshot) asks for SDL's "offscreen" video driver, which gives an EGL context with no
// display. The input module owns the event loop and forwards every event to handle_event.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace engine {

struct WindowOptions {
    int width = 1280;  // client size in screen units
    int height = 720;
    bool fullscreen = false;
    bool offscreen = false;  // no display: SDL's offscreen driver
    std::string title = "Parkade";
    bool vsync = true;
    // An OpenGL ES 3.0 context instead of desktop 3.3 core: always in a browser; on a desktop
    // it checks that the renderer runs on what phones and browsers have.
    bool gles = platform::kBrowser;
    // The window's icon (title bar, task bar): 8-bit RGBA rows, top to bottom; empty: none.
    std::vector<uint8_t> icon_rgba;
    int icon_width = 0;
    int icon_height = 0;
};

class Window {
public:
    // nullptr with `error` set (one line) when SDL, the window or the GL context cannot be made.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels (differs from the window size on high-density screens).
    glm::ivec2 size() const { return size_; }
    // Changes the client size (windowed) or the display mode size (full screen).
    void set_size(int width, int height);

    bool fullscreen() const { return fullscreen_; }
    // Desktop-sized borderless full screen: switching never changes the monitor's mode.
    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

    bool vsync() const { return vsync_; }
    // Falls back to no sync (logged once) where the driver cannot sync.
    void set_vsync(bool on);

    // Size of the desktop the window is on, in pixels.
    glm::ivec2 desktop_size() const;
    bool offscreen() const { return offscreen_; }

    void swap();
    void handle_event(const SDL_Event& event);
    SDL_Window* sdl() const { return window_; }
    SDL_GLContext gl_context() const { return context_; }

private:
    Window() = default;
    void refresh_size();
    void set_icon(const std::vector<uint8_t>& rgba, int width, int height);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    glm::ivec2 size_{0};
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool offscreen_ = false;
    bool owns_video_ = false;  // this window initialised SDL's video subsystem
};

}  // namespace engine
