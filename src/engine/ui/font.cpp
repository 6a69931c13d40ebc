/*
 * Reads TrueType files through stb_truetype and turns UTF-8 text into glyphs placed on lines. Font
 * holds the file's bytes and the parsed face, and gives measures in pixels for a requested size.
 * layout_text and widest_word decode text with next_codepoint and add up the same advances and
 * kerning, so their widths agree; fit_text_px uses both to look for the largest whole size that
 * fits a box. A Font without a loaded face answers with zeros and empty bitmaps.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine::ui {

// Decodes one UTF-8 character at i, which must be inside s, and moves i past it. Bad input gives
// U+FFFD and moves i by one byte only, so decoding picks up again at the next valid start and
// loops over the text always advance. Example: E2 82 AC starts with cp = 2 and extra = 2, grows to
// 0x82 and then 0x20AC, and i moves by 3.
uint32_t next_codepoint(std::string_view s, size_t& i) {
    constexpr uint32_t kReplacement = 0xFFFD;
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    // The smallest value that needs this many bytes; a lower result is an overlong form. C0 80
    // decodes to 0, below 0x80, and is refused.
    uint32_t min = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + extra >= s.size()) {  // cut short at the end of the string
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

// The vertical measures are in the font's own units and need scale_for to become pixels.
struct Font::Face {
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, line_gap = 0;
};

Font::Font() = default;
Font::~Font() = default;

bool Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto face = std::make_unique<Face>();
    // A file under 12 bytes, an empty one included, is turned down before stb looks at it.
    const int offset = bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&face->info, bytes.data(), offset)) {
        error = path + ": not a TrueType font";
        return false;
    }
    // Members change only from here on, so a failed load leaves an earlier face in use.
    data_ = std::move(bytes);
    // stb keeps a pointer into the bytes: re-point it at the buffer we keep.
    stbtt_InitFont(&face->info, data_.data(), offset);
    stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->line_gap);
    face_ = std::move(face);
    return true;
}

namespace {
const Font* system_font(const char* path) {
    auto font = std::make_unique<Font>();
    std::string error;
    if (!font->load(path, error)) {
        log::error("ui: " + error + "; text is not drawn");
        return nullptr;
    }
    return font.release();  // lives for the process, like the file it maps
}
}  // namespace

// Loaded on first use and kept, a failure too: a null result is logged once and not tried again,
// so callers must expect null.
const Font* Font::regular() {
    static const Font* f = system_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return f;
}

const Font* Font::bold() {
    static const Font* f = system_font("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return f ? f : regular();
}

float Font::scale_for(float px) const {
    // stb scales so that ascent minus descent equals px. With an ascent of 1500 and a descent of
    // -500 units, 20 px gives a scale of 0.01, hence 15 px above the baseline and -5 below.
    return face_ ? stbtt_ScaleForPixelHeight(&face_->info, px) : 0.0f;
}
float Font::ascent(float px) const {
    return face_ ? face_->ascent * scale_for(px) : 0.0f;
}
float Font::descent(float px) const {
    return face_ ? face_->descent * scale_for(px) : 0.0f;
}

int Font::glyph_index(uint32_t codepoint) const {
    return face_ ? stbtt_FindGlyphIndex(&face_->info, static_cast<int>(codepoint)) : 0;
}

float Font::advance(int glyph, float px) const {
    if (!face_) return 0.0f;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face_->info, glyph, &adv, &lsb);
    return adv * scale_for(px);
}

float Font::kerning(int a, int b, float px) const {
    return face_ ? stbtt_GetGlyphKernAdvance(&face_->info, a, b) * scale_for(px) : 0.0f;
}

void Font::render_glyph(int glyph, float px, Bitmap& out) const {
    out = Bitmap{};
    // A glyph without an outline, such as a space, leaves the bitmap empty; its width still counts
    // through advance.
    if (!face_ || stbtt_IsGlyphEmpty(&face_->info, glyph)) return;
    const float s = scale_for(px);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&face_->info, glyph, s, s, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return;
    out.width = x1 - x0;
    out.height = y1 - y0;
    // Offsets run from the pen position on the baseline with y downwards, so y_offset is negative
    // for a glyph that rises above it.
    out.x_offset = x0;
    out.y_offset = y0;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    stbtt_MakeGlyphBitmap(&face_->info, out.pixels.data(), out.width, out.height, out.width, s, s, glyph);
}

// Wraps greedily at spaces and tabs; a max_width of zero or less turns wrapping off. With 10 px
// advances, no kerning and a width of 50, "ab cdef" places c at 30 and d at 40. Then e would end
// at 60, so c and d move to 0 and 10 on the next line, e follows at 20, and the widths are 20 and
// 40.
void layout_text(const Font& font, std::string_view text, float px, float max_width, TextLayout& out) {
    out.glyphs.clear();
    out.line_widths.clear();
    out.line_height = px;
    int line = 0;
    float pen = 0.0f;
    int prev = -1;
    // Where the current line may still break: after its last space.
    size_t break_glyph = 0;   // first glyph of the word after that space
    float break_pen = -1.0f;  // pen after the space (start of that word); < 0: no space yet
    float width_before_space = 0.0f;
    size_t line_first = 0;  // first glyph of the current line

    auto new_line = [&](float width) {
        out.line_widths.push_back(width);
        ++line;
        pen = 0.0f;
        prev = -1;
        break_pen = -1.0f;
        line_first = out.glyphs.size();
    };

    const float space_advance = font.advance(font.glyph_index(' '), px);
    size_t i = 0;
    while (i < text.size()) {
        const uint32_t cp = next_codepoint(text, i);
        if (cp == '\n') {
            new_line(pen);
            continue;
        }
        if (cp == '\r') continue;
        if (cp == ' ' || cp == '\t') {
            // A tab is a fixed four spaces wide, not a jump to a tab stop.
            const float adv = cp == ' ' ? space_advance : space_advance * 4.0f;
            width_before_space = pen;
            pen += adv;
            break_pen = pen;
            break_glyph = out.glyphs.size();
            prev = -1;
            continue;
        }
        const int g = font.glyph_index(cp);
        if (prev >= 0) pen += font.kerning(prev, g, px);
        const float adv = font.advance(g, px);
        // The last test lets a line's first glyph stay even when it is wider than max_width, so no
        // line is broken before it holds a glyph.
        if (max_width > 0.0f && pen + adv > max_width && out.glyphs.size() > line_first) {
            if (break_pen >= 0.0f) {
                // Move the word that started after the last space down to a new line.
                const float shift = break_pen;
                const float width = width_before_space;
                const float word_end = pen;
                new_line(width);
                // The moved glyphs are already in the list, so the new line starts at break_glyph
                // and not at the end, where new_line put it.
                line_first = break_glyph;
                for (size_t k = break_glyph; k < out.glyphs.size(); ++k) {
                    out.glyphs[k].x -= shift;
                    out.glyphs[k].line = line;
                }
                pen = word_end - shift;
                if (pen + adv > max_width && out.glyphs.size() > line_first) {
                    // Even alone the word does not fit: break it here.
                    new_line(pen);
                } else if (out.glyphs.size() > line_first) {
                    prev = out.glyphs.back().glyph;  // the moved word goes on: keep its kerning
                }
            } else {
                new_line(pen);
            }
        }
        out.glyphs.push_back(LaidGlyph{g, pen, line});
        pen += adv;
        prev = g;
    }
    // The last line has no break to close it. Empty text therefore gives one line of width 0, and
    // a final newline adds an empty line.
    out.line_widths.push_back(pen);
}

// Measures the widest run between white space without any wrapping, which is the narrowest box
// that needs no break inside a word.
float widest_word(const Font& font, std::string_view text, float px) {
    float widest = 0.0f;
    float pen = 0.0f;
    int prev = -1;
    size_t i = 0;
    while (i < text.size()) {
        const uint32_t cp = next_codepoint(text, i);
        if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r') {
            pen = 0.0f;
            prev = -1;
            continue;
        }
        const int g = font.glyph_index(cp);
        if (prev >= 0) pen += font.kerning(prev, g, px);
        pen += font.advance(g, px);
        prev = g;
        widest = std::max(widest, pen);
    }
    return widest;
}

// Tries whole sizes from the top down. scratch is working space: it matches the returned size only
// when fits accepted that size, and an empty text or box returns before touching it.
float fit_text_px(const Font& font, std::string_view text, float px, float box_width, float box_height, float min_px,
                  int max_lines, TextLayout& scratch) {
    const float top = std::max(std::round(px), 1.0f);
    const float bottom = std::clamp(std::round(min_px), 1.0f, top);
    if (text.empty() || !(box_width > 0.0f) || !(box_height > 0.0f)) return top;
    const auto fits = [&](float size) {
        if (widest_word(font, text, size) > box_width + 1.0f) return false;
        layout_text(font, text, size, box_width, scratch);
        if (max_lines > 0 && scratch.line_widths.size() > static_cast<size_t>(max_lines)) return false;
        // A single line passes whatever its height; more lines may overrun the box by a quarter
        // line, which is 5 px at size 20.
        return scratch.line_widths.size() <= 1 || scratch.height() <= box_height + scratch.line_height * 0.25f;
    };
    if (fits(top)) return top;
    // Widths grow with the size, so the widest word alone says where to start looking.
    const float word = widest_word(font, text, top);
    // A word 150 px wide at size 30 in a 99 px box starts the search at floor(30 * 100 / 150) =
    // 20, skipping sizes that cannot fit.
    float size = word > box_width + 1.0f ? std::floor(top * (box_width + 1.0f) / word) : top - 1.0f;
    for (size = std::clamp(size, bottom, top - 1.0f); size > bottom; size -= 1.0f) {
        if (fits(size)) return size;
    }
    // The lower bound is returned without a test, so text may still overflow at this size.
    return bottom;
}

}  // namespace engine::ui
