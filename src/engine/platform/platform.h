// Platform services the game asks for by name: open a web address. (Quitting is the engine's:
// engine().request_quit().)
// (Quality and screen settings live with the renderer.)
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::platform {

// True in the browser build (WebAssembly, WebGL 2).
#ifdef __EMSCRIPTEN__
inline constexpr bool kBrowser = true;
#else
inline constexpr bool kBrowser = false;
#endif

// Opens `url` in the system browser. Only http:// and https:// addresses with a host name
// (letters, digits, '-', '.', an optional :port) and no spaces, control or non-ASCII
// characters are passed on; anything else (empty, file:, javascript:, mailto:, relative,
// user@host) is refused with the warning "refused to open address '...'" and false.
bool open_url(std::string_view url);
// The allow-list test alone.
bool is_openable_url(std::string_view url);

// Replaces the real opener (SDL_OpenURL), e.g. to capture addresses in tests and headless
// runs; an empty function restores the real one. The opener's result is open_url's result.
void set_url_opener(std::function<bool(const std::string&)> opener);

}  // namespace engine::platform
