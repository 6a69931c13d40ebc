// Render textures: an off-screen colour + depth target that cameras draw into (mirrors,
// monitors) and materials sample.
//
// It is a component so scenes can name one ("targetTexture": "Monitor/Screen") and game code
// holds it by handle. GPU storage is made on first use by the renderer and remade when the
// size changes; without a GL context it is never made at all.
#pragma once

#include "engine/platform/gl.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class RenderTexture : public Component {
public:
    RenderTexture() = default;
    ~RenderTexture() override;

    /// Width in pixels. [Range: 1..8192] [Default: 256]
    int width = 256;
    /// Height in pixels. [Range: 1..8192] [Default: 256]
    int height = 256;
    /// Depth buffer bits: 0 none, 16 or 24. [Default: 24]
    int depth = 24;
    /// Shown in logs ("__MirrorReflection12"). [Default: ""]
    std::string name;

    // Changes the size; the GPU storage is remade on next use. Sizes are clamped to 1..8192.
    void set_size(int w, int h);
    // Makes (or remakes after a size change) the framebuffer; false without a GL context or
    // when the driver refuses it (logged once).
    bool create();
    // Frees the GPU storage now (a texture being replaced goes at once, not at frame end).
    void release();
    bool is_created() const { return fbo_ != 0; }

    GLuint framebuffer() const { return fbo_; }
    GLuint color_texture() const { return color_; }
    // Reads the colour back, rows bottom-up as GL stores them; false when not created.
    bool read_pixels(std::vector<uint8_t>& rgba) const;

    void on_destroy() override { release(); }

private:
    GLuint fbo_ = 0, color_ = 0, depth_rb_ = 0;
    int made_w_ = 0, made_h_ = 0, made_depth_ = 0;
    bool failed_ = false;
};

}  // namespace engine
