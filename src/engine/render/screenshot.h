// PNG output of screen pictures (--screenshot, tests, players' captures).
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Writes `rgba` (width x height, rows top to bottom, 4 bytes a pixel) to `file` as PNG.
// false with `error` set (one line) when the size is bad or the file cannot be written.
bool write_png(const std::string& file, int width, int height, const uint8_t* rgba, std::string& error);

}  // namespace engine
