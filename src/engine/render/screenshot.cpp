#include "engine/render/screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

bool write_png(const std::string& file, int width, int height, const uint8_t* rgba, std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = "screenshot " + file + " has no pixels";
        return false;
    }
    if (file.empty()) {
        error = "screenshot needs a file name";
        return false;
    }
    if (stbi_write_png(file.c_str(), width, height, 4, rgba, width * 4) == 0) {
        error = "cannot write screenshot " + file;
        return false;
    }
    return true;
}

}  // namespace engine
