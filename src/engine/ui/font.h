// TrueType faces for UI text (stb_truetype), UTF-8 decoding and line layout.
//
// Layout is plain CPU work and needs no GL context: the painter turns the laid-out glyphs into
// quads, and tests check wrapping and letters without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

// The code point starting at `i` (advanced past it). Broken sequences read as U+FFFD, one
// byte at a time, so any string from a scene or the store lays out without failing.
uint32_t next_codepoint(std::string_view text, size_t& i);

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False with a one-line `error` when the file cannot be read or is not a TrueType font.
    bool load(const std::string& path, std::string& error);
    bool loaded() const { return !data_.empty(); }

    // The regular and bold DejaVu Sans faces of the system, loaded once; nullptr (logged once)
    // when missing, in which case text is simply not drawn.
    static const Font* regular();
    static const Font* bold();

    // Sizes are line heights in pixels (ascent minus descent).
    float scale_for(float px) const;
    float ascent(float px) const;   // above the baseline, positive
    float descent(float px) const;  // below the baseline, negative
    // 0 when the face has no glyph for the code point (it then draws the missing-glyph box).
    int glyph_index(uint32_t codepoint) const;
    bool has_glyph(uint32_t codepoint) const { return glyph_index(codepoint) != 0; }
    float advance(int glyph, float px) const;
    float kerning(int glyph_a, int glyph_b, float px) const;

    // A glyph's coverage bitmap at size px: width, height and the offset of its top-left corner
    // from the pen position on the baseline (y down). Empty for blanks.
    struct Bitmap {
        int width = 0, height = 0;
        int x_offset = 0, y_offset = 0;
        std::vector<uint8_t> pixels;
    };
    void render_glyph(int glyph, float px, Bitmap& out) const;

private:
    struct Face;
    std::vector<unsigned char> data_;
    std::unique_ptr<Face> face_;
};

struct LaidGlyph {
    int glyph = 0;
    float x = 0.0f;  // pen position from the line's left edge, pixels
    int line = 0;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;  // blanks are left out
    std::vector<float> line_widths;
    float line_height = 0.0f;
    float height() const { return line_height * static_cast<float>(line_widths.size()); }
};

// Lays `text` out at size px in lines no wider than max_width (<= 0: no wrapping). Lines break
// at "\n" and, when too long, at the last space; a word longer than a whole line breaks
// between letters. `out` is reused (no allocation once it has grown).
void layout_text(const Font& font, std::string_view text, float px, float max_width, TextLayout& out);

// The width of the widest word of `text` at size px (words end at blanks and line breaks).
float widest_word(const Font& font, std::string_view text, float px);

// The line height, a whole number of pixels from `px` down to `min_px`, at which `text` fits a
// box of box_width x box_height pixels: no word wider than the box (it would break between
// letters) and, once it wraps, no more lines than the box holds (a quarter of a line let pass,
// as a line box a little taller than its letters still reads) and, when max_lines > 0, no more
// than max_lines lines. `px` itself when it fits; `min_px` when nothing does. `scratch` is
// reused.
float fit_text_px(const Font& font, std::string_view text, float px, float box_width, float box_height, float min_px,
                  int max_lines, TextLayout& scratch);

}  // namespace engine::ui
