/*
 * Checks how UTF-8 text is decoded into code points and how a font lays those out in lines. The
 * decoding test needs no font; the layout tests share a fixture that fetches one and skips them
 * when there is none. Expected widths are measured with the same font, so no glyph size is written
 * down.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/font.h"

namespace {

using engine::ui::Font;
using engine::ui::TextLayout;

TEST(UiUtf8, DecodesTurkishLettersAndSurvivesBrokenBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    };
    // Each byte that cannot be part of a valid sequence gives one U+FFFD: the three bytes of the
    // surrogate give three, while "\xC3x" gives one and keeps the x.
    const Case cases[] = {
        {"aş", {'a', 0x15F}},
        {"İı", {0x130, 0x131}},
        {"ü€😀", {0xFC, 0x20AC, 0x1F600}},
        {"\xC3", {0xFFFD}},                          // cut short at the end
        {"\xC3x", {0xFFFD, 'x'}},                    // continuation missing
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate is not text
        {"\xFF", {0xFFFD}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // next_codepoint moves i forward itself; the loop ends only because broken bytes advance
        // it too.
        for (size_t i = 0; i < c.text.size();) got.push_back(engine::ui::next_codepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}

class UiTextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::regular();
        if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // A maximum width of 0 turns wrapping off, so the whole text is measured as one line.
    float width_of(const std::string& s) {
        TextLayout l;
        engine::ui::layout_text(*font, s, 20, 0, l);
        return l.line_widths.at(0);
    }
    const Font* font = nullptr;
    TextLayout out;
};

TEST_F(UiTextLayout, TurkishLettersHaveGlyphs) {
    for (uint32_t cp : {0x130u, 0x131u, 0x15Eu, 0x15Fu, 0x11Eu, 0x11Fu, 0xC7u, 0xE7u, 0xD6u, 0xF6u, 0xDCu, 0xFCu}) {
        EXPECT_TRUE(font->has_glyph(cp)) << std::hex << cp;
    }
}

TEST_F(UiTextLayout, LongTextWrapsAtSpacesInsideTheWidth) {
    const float word = width_of("Güneş");
    const float two = width_of("Güneş Güneş");
    // Room for two words but not three: lines of two.
    engine::ui::layout_text(*font, "Güneş Güneş Güneş Güneş Güneş", 20, two + 1.0f, out);
    // Five words at two to a line give 2, 2 and 1.
    ASSERT_EQ(out.line_widths.size(), 3u);
    EXPECT_NEAR(out.line_widths[0], two, 0.01f);
    EXPECT_NEAR(out.line_widths[2], word, 0.01f);
    for (const auto& g : out.glyphs) {
        EXPECT_GE(g.x, 0.0f);
        EXPECT_LE(g.x, two + 1.0f);
    }
    EXPECT_FLOAT_EQ(out.height(), 60.0f);
}

TEST_F(UiTextLayout, NewlinesBreakAndOverlongWordsSplitBetweenLetters) {
    engine::ui::layout_text(*font, "a\n\nb", 20, 0, out);
    EXPECT_EQ(out.line_widths.size(), 3u);
    const float w = width_of("MMMMMMMMMMMM");
    // Twelve equal letters with room for a third of them, plus half a pixel for rounding, make
    // three lines of four.
    engine::ui::layout_text(*font, "MMMMMMMMMMMM", 20, w / 3.0f + 0.5f, out);
    EXPECT_EQ(out.line_widths.size(), 3u);
    for (float lw : out.line_widths) EXPECT_LE(lw, w / 3.0f + 0.5f);
    EXPECT_EQ(out.glyphs.size(), 12u) << "no letter is lost";
    // out still holds twelve glyphs here, so this also checks that a new layout replaces the old
    // one.
    engine::ui::layout_text(*font, "", 20, 100, out);
    EXPECT_EQ(out.glyphs.size(), 0u);
}

}  // namespace
