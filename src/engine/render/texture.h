// ImageData textures: PNG or JPEG files under content/textures/, read once on the CPU and uploaded
// at the size the master texture limit allows (0 full size, 1 half, 2 quarter, 3 eighth).
//
// A material names its image ("texture": "brick" reads content/textures/brick.png, else
// brick.jpg; a name with an extension is taken as it is). The renderer keeps one GPU texture
// per name and re-uploads it when the limit changes, so a limit chosen on the settings screen
// takes effect on the next frame without reloading anything from disk.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

// An 8-bit RGBA picture, rows top to bottom.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
};

// Reads a PNG or JPEG file; false with `error` set (one line) when it cannot be read or decoded,
// or is larger than 8192 pixels on a side.
bool load_image(const std::string& path, ImageData& out, std::string& error);

// Half the size on each side (odd sizes round up), each pixel the mean of the 2 x 2 it covers.
// A side of 1 stays 1.
ImageData halve_image(const ImageData& in);

// The picture as the texture limit uploads it: halved `limit` times.
ImageData image_at_limit(const ImageData& in, int limit);

// The file a texture name stands for, relative to `content_dir`; "" when no candidate exists.
std::string find_texture_file(const std::string& content_dir, const std::string& name);

}  // namespace engine
