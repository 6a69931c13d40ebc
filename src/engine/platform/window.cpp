/*
 * Creates and owns an SDL window with its OpenGL context, and keeps a cached drawable size in step
 * with it. Window::create goes through video start, context attributes, window, context and then
 * settings, each needing the one before. On any failure it fills `error` and returns null, and the
 * destructor releases whatever had been made by then. Later size changes, whether asked for by
 * code or reported by window events, end in refresh_size, which is what size() reports from.
 */
#include "engine/platform/window.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0 || options.width > 16384 || options.height > 16384) {
        error = "window size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " is out of range (1..16384)";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it. Holding the object from
    // here on lets every early return below clean up through the destructor.
    std::unique_ptr<Window> w(new Window());
    w->offscreen_ = options.offscreen;
    if (options.offscreen) {
        // The driver is chosen when video starts; an already running video subsystem keeps its own.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start video: ") + SDL_GetError();
            return nullptr;
        }
        // Set only after a successful start, so the destructor never shuts down a video subsystem
        // that this window did not start.
        w->owns_video_ = true;
    }
    const bool es = options.gles || platform::kBrowser;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both. The request is ES 3.0 or core 3.3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string(es ? "cannot create an OpenGL ES 3.0 context: "
                               : "cannot create an OpenGL 3.3 core context: ") +
                SDL_GetError();
        return nullptr;
    }
    // The swap interval set by set_vsync belongs to the current context, so this has to come
    // first.
    SDL_GL_MakeCurrent(w->window_, w->context_);
    w->set_icon(options.icon_rgba, options.icon_width, options.icon_height);
    w->set_vsync(options.vsync);
    if (options.fullscreen) w->set_fullscreen(true);
    // set_fullscreen refreshes the size only when it really switches, so a windowed start depends
    // on this call.
    w->refresh_size();
    return w;
}

// The context goes before its window, and video stops last. Each handle is tested because create
// may give up halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (owns_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::set_icon(const std::vector<uint8_t>& rgba, int width, int height) {
    // The product is taken in size_t so that large sides cannot overflow int. A 16x16 icon needs
    // exactly 1024 bytes; an empty or mismatched buffer leaves the window without an icon,
    // silently.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return;
    // SDL only reads the pixels (it copies them for the window).
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log::warning(std::string("window icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

void Window::refresh_size() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Falls back to the window size when no drawable size is reported. The clamp below keeps both
    // sides at least 1, so code dividing by the height for an aspect ratio never meets zero.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    size_ = {w > 0 ? w : 1, h > 0 ? h : 1};
}

void Window::set_size(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // In borderless desktop full screen the monitor keeps its mode; the new size shows when
    // the player leaves full screen.
    SDL_SetWindowSize(window_, width, height);
    refresh_size();
}

void Window::set_fullscreen(bool on) {
    if (on == fullscreen_) return;
    // The offscreen driver has no monitor; the flag is still kept so settings read back.
    if (!offscreen_ && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warning(std::string("full screen switch failed: ") + SDL_GetError());
        return;
    }
    // Reached only when the switch worked or the window is offscreen. After a failure the old
    // value stays, so the same request can be tried again instead of being dropped by the equality
    // test above.
    fullscreen_ = on;
    refresh_size();
}

void Window::set_vsync(bool on) {
    // Only a failed request to turn sync on is handled here; a failed request to turn it off is
    // still recorded as off. `told` is static, so the message appears once per process, not once
    // per window.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) {
        static bool told = false;
        if (!told) log::info("vertical sync is not available here; frames are not synced");
        told = true;
        vsync_ = false;
        return;
    }
    vsync_ = on;
}

glm::ivec2 Window::desktop_size() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // An unknown display (negative index) is read as display 0. If the mode query fails too, the
    // window's own drawable size stands in.
    if (SDL_GetDesktopDisplayMode(display >= 0 ? display : 0, &mode) == 0) return {mode.w, mode.h};
    return size_;
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::handle_event(const SDL_Event& event) {
    // Every event arrives here, so other kinds and those of other windows are dropped first.
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(window_)) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            // The size is queried again instead of taken from the event, which carries window
            // units and not drawable pixels.
            refresh_size();
            break;
        default:
            break;
    }
}

}  // namespace engine
