/*
 * Collects rectangles, icons and glyphs as coloured quads and draws them in batches with one
 * shader, in the order they were queued. shape and text work out a quad's corners and hand them to
 * quad, which appends six vertices; flush sends the list to GL, at end or earlier when the glyph
 * atlas fills up. Text takes its letters from a cache over that atlas, which outlives the frame,
 * and flush uploads the rows changed since the last upload. init has to succeed with a GL context
 * before text is queued, then each picture runs begin, shape and text calls, end. Positions are
 * pixels from the bottom-left corner, y upwards.
 */
#include "engine/ui/ui_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "engine/render/gl_util.h"

namespace engine::ui {
namespace {

// Ties a name to a shape and its turn. The four arrows share one Shape that points to +x and
// differ only in the second number, the quarter turns as turn() counts them: 1 is up, 2 left, 3
// down.
struct SpriteEntry {
    const char* name;
    SpriteShape shape;
};
// The pictures a scene can name without shipping a texture.
constexpr SpriteEntry kSprites[] = {
    {"star", {Shape::Star, 0, 0.0f}},          {"lock", {Shape::Lock, 0, 0.0f}},
    {"arrow_right", {Shape::Arrow, 0, 0.0f}},  {"arrow_up", {Shape::Arrow, 1, 0.0f}},
    {"arrow_left", {Shape::Arrow, 2, 0.0f}},   {"arrow_down", {Shape::Arrow, 3, 0.0f}},
    {"coin", {Shape::Coin, 0, 0.0f}},          {"gear", {Shape::Gear, 0, 0.0f}},
    {"pause", {Shape::Pause, 0, 0.0f}},        {"circle", {Shape::Circle, 0, 0.0f}},
    {"rounded", {Shape::RoundRect, 0, 0.35f}}, {"wheel", {Shape::Wheel, 0, 0.0f}},
    {"check", {Shape::Check, 0, 0.0f}},        {"caret_down", {Shape::Caret, 3, 0.0f}},
    {"cross", {Shape::Cross, 0, 0.0f}},        {"bay", {Shape::Bay, 0, 0.0f}},
};

// Maps pixels to clip space: on a screen 800 wide, x = 200 becomes 200 / 800 * 2 - 1 = -0.5. The
// attribute locations and sizes have to agree with the attrib calls in init. a_local is the offset
// from the quad's centre in pixels, and the third part of a_uvk is the shape number the fragment
// shader branches on.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_params;
layout(location = 4) in vec3 a_uvk;
uniform vec2 u_screen;
out vec2 v_local;
out vec4 v_color;
out vec4 v_params;
out vec3 v_uvk;
void main() {
    v_local = a_local;
    v_color = a_color;
    v_params = a_params;
    v_uvk = a_uvk;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Distances are signed (negative inside). Icons are drawn in a square of half side s that
// fits the rectangle, in units of s, and scaled back to pixels for a one-pixel soft edge.
const char* const kFragment = R"(#version 330 core
in vec2 v_local;
in vec4 v_color;
in vec4 v_params;
in vec3 v_uvk;
uniform sampler2D u_atlas;
out vec4 frag;

float sd_box(vec2 p, vec2 b) {
    vec2 d = abs(p) - b;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}
float sd_round_box(vec2 p, vec2 b, float r) { return sd_box(p, b - vec2(r)) - r; }
float sd_segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
float sd_triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
// Five-pointed star, point up: fold the plane into one tenth and measure to one edge.
float sd_star5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

void main() {
    int kind = int(v_uvk.z + 0.5);
    vec2 hs = v_params.xy;
    float alpha;
    float shade = 1.0;
    if (kind == 0) {
        alpha = texture(u_atlas, v_uvk.xy).r;
    } else {
        float d;
        if (kind == 1) {
            d = sd_round_box(v_local, hs, min(v_params.z, min(hs.x, hs.y)));
        } else {
            float s = max(min(hs.x, hs.y), 0.5);
            vec2 q = v_local / s;
            float r = length(q);
            float dn;
            if (kind == 2) {                       // circle
                dn = r - 1.0;
            } else if (kind == 3) {                // star
                dn = sd_star5(q - vec2(0.0, -0.08), 1.0, 0.45);
            } else if (kind == 4) {                // lock: body with keyhole, shackle
                float body = sd_round_box(q - vec2(0.0, -0.32), vec2(0.72, 0.6), 0.14);
                body = max(body, -(length(q - vec2(0.0, -0.25)) - 0.13));
                vec2 p = q - vec2(0.0, 0.28);
                float shackle = p.y > 0.0 ? abs(length(p) - 0.42) - 0.12
                                          : max(abs(abs(p.x) - 0.42) - 0.12, -p.y - 0.4);
                dn = min(body, shackle);
            } else if (kind == 5) {                // arrow pointing +x
                float shaft = sd_box(q - vec2(-0.3, 0.0), vec2(0.55, 0.2));
                float head = sd_triangle(q, vec2(0.95, 0.0), vec2(0.05, 0.7), vec2(0.05, -0.7));
                dn = min(shaft, head);
            } else if (kind == 6) {                // coin: disc with a darker inner rim
                dn = r - 1.0;
                shade = mix(0.72, 1.0, smoothstep(0.06, 0.1, abs(r - 0.72)));
            } else if (kind == 7) {                // gear: eight teeth around a ring
                const float sector = 6.2831853 / 8.0;
                float a = atan(q.y, q.x);
                a = mod(a + sector * 0.5, sector) - sector * 0.5;
                vec2 p = r * vec2(cos(a), sin(a));
                float tooth = sd_round_box(p - vec2(0.82, 0.0), vec2(0.18, 0.17), 0.04);
                dn = max(min(r - 0.72, tooth), -(r - 0.3));
            } else if (kind == 8) {                // pause: two bars
                dn = sd_round_box(vec2(abs(q.x) - 0.38, q.y), vec2(0.2, 0.8), 0.06);
            } else if (kind == 9) {                // steering wheel: rim, hub, three spokes
                float rim = abs(r - 0.82) - 0.13;
                float hub = r - 0.24;
                float across = sd_box(q, vec2(0.8, 0.08));
                float down = sd_box(q - vec2(0.0, -0.45), vec2(0.08, 0.4));
                dn = min(min(rim, hub), min(across, down));
            } else if (kind == 10) {               // check mark
                dn = min(sd_segment(q, vec2(-0.62, 0.02), vec2(-0.2, -0.42)),
                         sd_segment(q, vec2(-0.2, -0.42), vec2(0.66, 0.52))) - 0.14;
            } else if (kind == 12) {               // cross: two strokes corner to corner
                dn = min(sd_segment(q, vec2(-0.58, -0.58), vec2(0.58, 0.58)),
                         sd_segment(q, vec2(-0.58, 0.58), vec2(0.58, -0.58))) - 0.14;
            } else if (kind == 13) {               // parking bay from above: two side lines and the
                vec2 e = hs / s;                   // back line, open towards the bottom edge
                vec2 c = vec2(e.x - 0.14, e.y - 0.14);
                dn = min(min(sd_segment(q, vec2(-c.x, -e.y), vec2(-c.x, c.y)),
                             sd_segment(q, vec2(c.x, -e.y), vec2(c.x, c.y))),
                         sd_segment(q, vec2(-c.x, c.y), vec2(c.x, c.y))) - 0.12;
            } else {                               // caret pointing +x (drop-down marker)
                dn = sd_triangle(q, vec2(0.5, 0.0), vec2(-0.4, 0.8), vec2(-0.4, -0.8)) - 0.06;
            }
            d = dn * s;
        }
        alpha = clamp(0.5 - d, 0.0, 1.0);
        if (v_params.w < 1.0) {
            float edge = -hs.x + 2.0 * hs.x * v_params.w;
            alpha *= clamp(edge - v_local.x + 0.5, 0.0, 1.0);
        }
    }
    frag = vec4(v_color.rgb * shade, v_color.a * alpha);
}
)";

// Takes a corner back by the given quarter turns. With 1, the top corners (-h, h) and (h, h)
// become (h, h) and (h, -h), so the top edge reads the shape's +x side and an arrow points up. The
// double modulo brings negative counts into 0 to 3: -1 gives 3.
glm::vec2 turn(glm::vec2 p, int quarter_turns) {
    // The shape is evaluated at the point turned back, so the picture turns forwards.
    switch (((quarter_turns % 4) + 4) % 4) {
        case 1:
            return {p.y, -p.x};
        case 2:
            return {-p.x, -p.y};
        case 3:
            return {-p.y, p.x};
        default:
            return p;
    }
}

}  // namespace

// Compares the whole name, case included, against the table in turn. When nothing matches, out
// keeps its former value, so callers have to look at the result first.
bool find_sprite(std::string_view name, SpriteShape& out) {
    for (const SpriteEntry& e : kSprites) {
        if (name == e.name) {
            out = e.shape;
            return true;
        }
    }
    return false;
}

Painter::~Painter() {
    if (!gl::has_context()) return;  // the context went first: GL freed everything with it
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (program_) glDeleteProgram(program_);
}

// Builds the program, the vertex format and an empty atlas; needs a current GL context. If linking
// fails it returns false before anything else is made, and flush then draws nothing because
// program_ is zero. It also gives atlas_pixels_ its size, which glyph writes into without
// checking.
bool Painter::init(std::string& error) {
    program_ = gl::link_program(kVertex, kFragment, error);
    if (!program_) return false;
    u_screen_ = glGetUniformLocation(program_, "u_screen");
    u_atlas_ = glGetUniformLocation(program_, "u_atlas");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    // The vertex array records the buffer bound when each attribute is set up, so both have to be
    // bound before the attrib calls.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // With a buffer bound, GL reads the pointer argument as a byte offset into it, hence the cast
    // from a number.
    const auto attrib = [](GLuint loc, GLint n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, offsetof(Vertex, pos));
    attrib(1, 2, offsetof(Vertex, local));
    attrib(2, 4, offsetof(Vertex, color));
    attrib(3, 4, offsetof(Vertex, params));
    attrib(4, 3, offsetof(Vertex, uvk));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // The atlas is kept in memory as well: glyphs are copied here first and reach the texture in
    // flush.
    atlas_pixels_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // A texel is one byte and rows are tightly packed, while GL by default expects each row to
    // start on a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, atlas_pixels_.data());
    // The texture has no mipmaps, and GL's default minifying filter needs them: without this line
    // the texture would be incomplete and text would not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Room for 1024 quads of six vertices; the list grows beyond that if needed.
    vertices_.reserve(std::size_t{6} * 1024);
    return gl::check_errors("ui painter init");
}

// Keeps the screen size for the flushes to come and drops vertices that were never drawn. Cached
// glyphs stay valid from one picture to the next.
void Painter::begin(glm::vec2 screen) {
    screen_ = screen;
    vertices_.clear();
}

// Appends one rectangle as two triangles. local holds the shape coordinates of each corner, in the
// order of pos, and GL interpolates them across the quad; color, params and kind are the same at
// all six vertices.
void Painter::quad(const Rect& r, const glm::vec2 local[4], Color c, const float params[4], float kind,
                   const glm::vec4& uv) {
    // Corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left.
    const glm::vec2 pos[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    // uv is left, top, right, bottom in the atlas. Bitmaps are stored top row first while the
    // screen's y goes up, so the bottom corners take uv.w and the top ones uv.y; swapped, letters
    // would stand on their heads.
    const glm::vec2 tex[4] = {{uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}, {uv.x, uv.y}};
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int k : kOrder) {
        Vertex v;
        v.pos[0] = pos[k].x;
        v.pos[1] = pos[k].y;
        v.local[0] = local[k].x;
        v.local[1] = local[k].y;
        v.color[0] = c.r;
        v.color[1] = c.g;
        v.color[2] = c.b;
        v.color[3] = c.a;
        std::copy(params, params + 4, v.params);
        v.uvk[0] = tex[k].x;
        v.uvk[1] = tex[k].y;
        v.uvk[2] = kind;
        vertices_.push_back(v);
    }
}

// Queues one shape centred in r. Only the shape coordinates are turned, never the quad, so
// whatever a turn carries outside r is cut off.
void Painter::shape(Shape s, const Rect& r, Color c, float radius_px, float fill, int quarter_turns, float turn_deg) {
    const glm::vec2 size = r.size();
    // The negated comparisons also turn away NaN sizes, which a plain <= 0 would let through.
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || c.a <= 0.0f) return;
    // A fill that is NaN or infinite counts as full; the rest is clamped to 0 to 1.
    fill = std::clamp(std::isfinite(fill) ? fill : 1.0f, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    const glm::vec2 h = size * 0.5f;
    // A 200 by 40 rectangle gives h = (100, 20) and corners from (-100, -20) to (100, 20). With no
    // turn and a fill of 0.25, the shader's edge lies at -100 + 200 * 0.25 = -50, so the leftmost
    // 50 pixels show.
    glm::vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (auto& l : local) l = turn(l, quarter_turns);
    if (std::isfinite(turn_deg) && turn_deg != 0.0f) {
        // Evaluated at the corner turned back (counter-clockwise), the picture turns clockwise;
        // the shape's coordinates are linear across the quad, so the turn holds inside it.
        const float a = glm::radians(turn_deg);
        const float cs = std::cos(a), sn = std::sin(a);
        for (auto& l : local) l = {l.x * cs - l.y * sn, l.x * sn + l.y * cs};
    }
    // The half size lets the shader measure in pixels. A negative radius becomes 0 here, and the
    // shader caps a large one at the shorter half side.
    const float params[4] = {h.x, h.y, std::max(0.0f, radius_px), fill};
    // The enum's value travels as the shader's kind, so the numbers of Shape and the branches in
    // kFragment have to change together; a number without a branch of its own is drawn as the
    // caret. The texture coordinates are unused for shapes.
    quad(r, local, c, params, static_cast<float>(s), glm::vec4(0.0f));
}

// Finds a glyph in the cache or renders it into the atlas. Returns nullptr for one too large for
// the atlas, which is not cached. A call may empty the cache, so use the returned pointer before
// asking for the next glyph.
const Painter::Glyph* Painter::glyph(const Font& font, int index, int px) {
    // Fonts are told apart by address and numbered from 0 as they first appear; a font has to stay
    // at its address while its glyphs are in use.
    const uint64_t fid = font_ids_.try_emplace(&font, font_ids_.size()).first->second;
    // Font number, pixel size and glyph index share one key: font 1, 24 px, glyph 5 gives
    // 0x0001001800000005. The size has 16 bits, ample for the 512 that text allows.
    const uint64_t key = (fid << 48) | (static_cast<uint64_t>(px) << 32) | static_cast<uint32_t>(index);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    font.render_glyph(index, static_cast<float>(px), bitmap_);
    Glyph g;
    g.width = bitmap_.width;
    g.height = bitmap_.height;
    g.x_offset = bitmap_.x_offset;
    g.y_offset = bitmap_.y_offset;
    // A glyph without pixels, such as a space, takes no atlas room but is still cached, so it is
    // not rendered again.
    if (g.width > 0 && g.height > 0) {
        if (g.width + 2 > kAtlasSize || g.height + 2 > kAtlasSize) return nullptr;
        // Glyphs are packed left to right on shelves. When the row is full, the next starts below
        // the tallest glyph of this one: a shelf at 1 with height 20 is followed by one at 22. The
        // empty pixel between neighbours keeps linear filtering from picking up a strip of the
        // next letter.
        if (shelf_x_ + g.width + 1 > kAtlasSize) {
            shelf_x_ = 1;
            shelf_y_ += shelf_h_ + 1;
            shelf_h_ = 0;
        }
        if (shelf_y_ + g.height + 1 > kAtlasSize) {
            // Full: draw what uses the old glyphs, then start the atlas again.
            flush();
            // Has to come after the flush, since queued quads still point at the old places in the
            // atlas.
            glyphs_.clear();
            std::fill(atlas_pixels_.begin(), atlas_pixels_.end(), 0);
            shelf_x_ = shelf_y_ = 1;
            shelf_h_ = 0;
            // Marks the whole atlas as changed, so the cleared rows reach the texture too and no
            // old letters linger in the gaps.
            dirty_y0_ = 0;
            dirty_y1_ = kAtlasSize;
        }
        for (int y = 0; y < g.height; ++y) {
            std::copy_n(bitmap_.pixels.data() + static_cast<size_t>(y) * g.width, g.width,
                        atlas_pixels_.data() + static_cast<size_t>(shelf_y_ + y) * kAtlasSize + shelf_x_);
        }
        const float inv = 1.0f / kAtlasSize;
        g.u0 = shelf_x_ * inv;
        g.v0 = shelf_y_ * inv;
        g.u1 = (shelf_x_ + g.width) * inv;
        g.v1 = (shelf_y_ + g.height) * inv;
        // Widens the band of rows that the next flush uploads.
        dirty_y0_ = std::min(dirty_y0_, shelf_y_);
        dirty_y1_ = std::max(dirty_y1_, shelf_y_ + g.height);
        shelf_x_ += g.width + 1;
        shelf_h_ = std::max(shelf_h_, g.height);
    }
    return &glyphs_.emplace(key, g).first->second;
}

// Queues one quad per visible glyph. Align 1 centres each line, 2 sets it to the right, anything
// else to the left. Nothing is clipped to r.
void Painter::text(const Font& font, std::string_view utf8, const Rect& r, float px, int align, Color c, VAlign valign,
                   bool wrap) {
    // Written as a negation so that a NaN size is turned away along with those below one pixel.
    if (utf8.empty() || c.a <= 0.0f || !(px >= 1.0f)) return;
    // Whole sizes let glyph bitmaps be drawn pixel for pixel and limit how many sizes the cache
    // holds: 17.6 becomes 18, 900 becomes 512.
    const int ipx = std::clamp(static_cast<int>(std::lround(px)), 1, 512);
    const float size = static_cast<float>(ipx);
    layout_text(font, utf8, size, wrap ? r.size().x : 0.0f, layout_);
    // y grows upwards, so the text starts at its highest edge. In a rectangle from 0 to 100, a
    // layout 40 high that is not top-aligned starts at 50 + 20 = 70; with an ascent of 15 and a
    // size of 20, the baselines are at 55 and 35.
    const float top = valign == VAlign::Top ? r.max.y : r.centre().y + layout_.height() * 0.5f;
    const float ascent = font.ascent(size);
    const float params[4] = {0, 0, 0, 1};
    for (const LaidGlyph& lg : layout_.glyphs) {
        const float width = layout_.line_widths[lg.line];
        float x = r.min.x;
        if (align == 1) x = r.centre().x - width * 0.5f;
        if (align == 2) x = r.max.x - width;
        // Rounded so that the letters of a line share one pixel row and are not blurred between
        // two.
        const float baseline = std::round(top - ascent - size * static_cast<float>(lg.line));
        // Has to come before the quad is queued: this call may flush and restart the atlas, and
        // the quad needs coordinates from the new one.
        const Glyph* g = glyph(font, lg.glyph, ipx);
        if (!g || g->width == 0) continue;
        const float gx = std::round(x + lg.x) + static_cast<float>(g->x_offset);
        // y_offset counts downwards from the baseline: -14 puts the glyph's top 14 pixels above
        // it.
        const float gy_top = baseline - static_cast<float>(g->y_offset);
        const Rect q{{gx, gy_top - static_cast<float>(g->height)}, {gx + static_cast<float>(g->width), gy_top}};
        const glm::vec2 local[4] = {};
        quad(q, local, c, params, static_cast<float>(Shape::Text), glm::vec4(g->u0, g->v0, g->u1, g->v1));
    }
}

// Draws everything queued in one call and empties the list. With nothing queued it returns at
// once, and changed atlas rows wait for the next flush.
void Painter::flush() {
    if (vertices_.empty() || !program_) return;
    glBindTexture(GL_TEXTURE_2D, atlas_);
    if (dirty_y1_ > dirty_y0_) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Uploads full rows, so the source stays one contiguous block and only the first row has
        // to be found.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirty_y0_, kAtlasSize, dirty_y1_ - dirty_y0_, GL_RED, GL_UNSIGNED_BYTE,
                        atlas_pixels_.data() + static_cast<size_t>(dirty_y0_) * kAtlasSize);
        // An upside-down range means nothing has changed; the min and max in glyph then start
        // afresh.
        dirty_y0_ = kAtlasSize;
        dirty_y1_ = 0;
    }
    glUseProgram(program_);
    glUniform2f(u_screen_, screen_.x, screen_.y);
    glUniform1i(u_atlas_, 0);
    glActiveTexture(GL_TEXTURE0);
    // Quads cover one another by queue order alone, so depth must not reject them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that drawing over an opaque picture leaves it opaque: 0.5 over
    // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_BLEND);  // as the renderer left it
    vertices_.clear();
}

// Draws what is still queued; without this call, shapes queued since the last flush would be
// dropped by the next begin.
void Painter::end() {
    flush();
    gl::check_errors("ui draw");
}

}  // namespace engine::ui
