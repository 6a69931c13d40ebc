#include "engine/render/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {
namespace {

// Every byte reaches the file or the write fails: stb's own file output ignores short writes,
// which on a full disk left an empty file reported as written.
bool write_all(const std::string& file, const unsigned char* data, size_t size, std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = "cannot write screenshot " + file + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    const int saved = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        error = "cannot write screenshot " + file + ": " + std::strerror(saved ? saved : errno);
        // A cut-off picture is worse than none; a device or anything else is left alone.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    }
    return ok;
}

}  // namespace

bool write_png(const std::string& file, int width, int height, const uint8_t* rgba, std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = "screenshot " + file + " has no pixels";
        return false;
    }
    if (file.empty()) {
        error = "screenshot needs a file name";
        return false;
    }
    int size = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba, width * 4, width, height, 4, &size);
    if (!png || size <= 0) {
        STBIW_FREE(png);
        error = "cannot encode screenshot " + file;
        return false;
    }
    const bool ok = write_all(file, png, static_cast<size_t>(size), error);
    STBIW_FREE(png);
    return ok;
}

}  // namespace engine
