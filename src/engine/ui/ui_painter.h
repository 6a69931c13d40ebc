// 2D drawing for the UI over the 3D picture: one batched shader that draws anti-aliased
// rounded rectangles, the built-in icons (signed-distance shapes, sharp at any size) and text
// from a glyph atlas filled on demand.
//
// Needs a current GL 3.3 core context. Screen pixels, origin bottom-left.
#pragma once

#include "engine/platform/gl.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_layout.h"

namespace engine::ui {

// Shapes the fragment shader knows (its `kind`); Text samples the glyph atlas.
enum class Shape : int {
    Text = 0,
    RoundRect,
    Circle,
    Star,
    Lock,
    Arrow,
    Coin,
    Gear,
    Pause,
    Wheel,
    Check,
    Caret,
    Cross,
    Bay
};

// A built-in sprite name as a shape turned by quarter turns (arrows point right unturned).
struct SpriteShape {
    Shape shape = Shape::RoundRect;
    int quarter_turns = 0;    // counter-clockwise
    float radius_factor = 0;  // corner radius as a fraction of the shorter half side
};
// False for "" and unknown names (they draw as plain rectangles).
bool find_sprite(std::string_view name, SpriteShape& out);

enum class VAlign { Top, Centre };

class Painter {
public:
    Painter() = default;
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Builds the shader, buffers and atlas; false with `error` set.
    bool init(std::string& error);

    void begin(glm::vec2 screen);
    // Radius in pixels (RoundRect); fill 0..1 of the width drawn from the left; the picture
    // turned by quarter turns (counter-clockwise) and then `turn_deg` clockwise inside r.
    void shape(Shape s, const Rect& r, Color c, float radius_px = 0.0f, float fill = 1.0f, int quarter_turns = 0,
               float turn_deg = 0.0f);
    // Text inside r at line height px; wraps at r's width when `wrap`. align 0 left, 1 centre, 2 right.
    void text(const Font& font, std::string_view utf8, const Rect& r, float px, int align, Color c,
              VAlign valign = VAlign::Centre, bool wrap = true);
    // Draws what is queued (called by end, and before the atlas is recycled).
    void flush();
    void end();

private:
    struct Vertex {
        float pos[2];
        float local[2];
        float color[4];
        float params[4];  // half width, half height, corner radius, fill
        float uvk[3];     // atlas u, v, shape kind
    };
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int width = 0, height = 0, x_offset = 0, y_offset = 0;
    };
    const Glyph* glyph(const Font& font, int index, int px);
    void quad(const Rect& r, const glm::vec2 local_corner[4], Color c, const float params[4], float kind,
              const glm::vec4& uv);

    static constexpr int kAtlasSize = 1024;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
    GLint u_screen_ = -1, u_atlas_ = -1;
    glm::vec2 screen_{0.0f};
    std::vector<Vertex> vertices_;
    std::vector<uint8_t> atlas_pixels_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<const Font*, uint64_t> font_ids_;
    int shelf_x_ = 1, shelf_y_ = 1, shelf_h_ = 0;
    int dirty_y0_ = kAtlasSize, dirty_y1_ = 0;
    TextLayout layout_;
    Font::Bitmap bitmap_;
};

}  // namespace engine::ui
