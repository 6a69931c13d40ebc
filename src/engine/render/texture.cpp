/*
 * Turns image files into 8-bit RGBA pixels in memory, shrinks them by repeated halving, and maps
 * texture names to files on disk. The steps are independent: find_texture_file() gives a path,
 * load_image() decodes it, and image_at_limit() calls halve_image() on a copy, so the full-size
 * picture survives a change of limit. Nothing here touches the GPU or keeps state between calls.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace engine {

namespace {
constexpr int kMaxSide = 8192;
}

bool load_image(const std::string& path, ImageData& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so an oversized picture is refused before its pixels are decoded.
    if (!stbi_info(path.c_str(), &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        error = "cannot read image " + path + ": " + (why ? why : "unknown format");
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "image " + path + " is " + std::to_string(w) + "x" + std::to_string(h) + "; sides must be 1.." +
                std::to_string(kMaxSide);
        return false;
    }
    // The last argument forces four channels whatever the file holds, which the size arithmetic
    // below relies on.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = "cannot decode image " + path + ": " + (why ? why : "unknown reason");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

ImageData halve_image(const ImageData& in) {
    if (in.empty()) return in;
    ImageData out;
    out.width = std::max(1, (in.width + 1) / 2);
    out.height = std::max(1, (in.height + 1) / 2);
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                const int sy = 2 * y + dy;
                // An odd side leaves the last row or column half covered; missing samples are
                // skipped, so n is 4, 2 or 1, never 0.
                if (sy >= in.height) continue;
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = 2 * x + dx;
                    if (sx >= in.width) continue;
                    const size_t i = (static_cast<size_t>(sy) * static_cast<size_t>(in.width) + sx) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += in.rgba[i + c];
                    ++n;
                }
            }
            const size_t o = (static_cast<size_t>(y) * static_cast<size_t>(out.width) + x) * 4;
            // Adding n / 2 rounds to nearest: a sum of 10 over 4 samples gives 12 / 4 = 3.
            for (int c = 0; c < 4; ++c) out.rgba[o + c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

ImageData image_at_limit(const ImageData& in, int limit) {
    ImageData out = in;
    // Stops early at 1 x 1, and at once for an empty picture. A width of 5 with limit 2 goes 5, 3,
    // 2.
    for (int i = 0; i < limit && (out.width > 1 || out.height > 1); ++i) out = halve_image(out);
    return out;
}

std::string find_texture_file(const std::string& content_dir, const std::string& name) {
    namespace fs = std::filesystem;
    // An absolute name would replace the textures folder when joined to it, so it is refused, as
    // is one containing two dots in a row.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return "";
    const fs::path dir = fs::path(content_dir) / "textures";
    std::error_code ec;
    if (fs::path(name).has_extension()) {
        const fs::path p = dir / name;
        return fs::is_regular_file(p, ec) ? p.string() : "";
    }
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        const fs::path p = dir / (name + ext);
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return "";
}

}  // namespace engine
