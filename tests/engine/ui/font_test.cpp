/*
 * Checks text handling from UTF-8 bytes to fitted labels. The decoding test needs no font, while
 * the fixture tests share one regular font and are skipped when it is missing. They measure a word
 * or line without a width limit first, then derive box widths from that measurement, so no
 * expected glyph width is written down. The last test searches for a font size and judges the
 * answer with its own fitting rule.
 */
#include <gtest/gtest.h>

#include <cmath>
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
    // Broken input costs one U+FFFD per bad byte, so the three-byte surrogate gives three, and a
    // good byte after a bad one is still decoded. In "\xC3x" the escape ends before the x, which
    // is not a hex digit.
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
        // The call moves i forward itself; the loop ends only because broken bytes advance it too.
        for (size_t i = 0; i < c.text.size();) got.push_back(engine::ui::next_codepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}

class UiTextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::regular();
        // Skipping here keeps the test bodies from running, so they use font without a null check.
        if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // A maximum width of 0 means no wrapping, so the first line holds the whole string unless it
    // contains a newline. The local layout leaves out untouched.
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
    // Five words at two a line give 2 + 2 + 1. The space at a wrap adds nothing to the line's
    // width, or the first line would be wider than two.
    ASSERT_EQ(out.line_widths.size(), 3u);
    EXPECT_NEAR(out.line_widths[0], two, 0.01f);
    EXPECT_NEAR(out.line_widths[2], word, 0.01f);
    for (const auto& g : out.glyphs) {
        EXPECT_GE(g.x, 0.0f);
        EXPECT_LE(g.x, two + 1.0f);
    }
    // Three lines at size 20, each as high as the size.
    EXPECT_FLOAT_EQ(out.height(), 60.0f);
}

TEST_F(UiTextLayout, NewlinesBreakAndOverlongWordsSplitBetweenLetters) {
    engine::ui::layout_text(*font, "a\n\nb", 20, 0, out);
    EXPECT_EQ(out.line_widths.size(), 3u);
    const float w = width_of("MMMMMMMMMMMM");
    // A third of the width holds four of the twelve letters; the extra half pixel keeps rounding
    // from pushing the fourth to the next line.
    engine::ui::layout_text(*font, "MMMMMMMMMMMM", 20, w / 3.0f + 0.5f, out);
    EXPECT_EQ(out.line_widths.size(), 3u);
    for (float lw : out.line_widths) EXPECT_LE(lw, w / 3.0f + 0.5f);
    EXPECT_EQ(out.glyphs.size(), 12u) << "no letter is lost";
    // out still holds twelve glyphs here, so a count of zero also shows that a layout replaces the
    // old contents.
    engine::ui::layout_text(*font, "", 20, 100, out);
    EXPECT_EQ(out.glyphs.size(), 0u);
}

// Fitting a label to its box: the largest whole size at which no word breaks between letters
// and the lines stay inside the box.
TEST_F(UiTextLayout, LabelsShrinkToFitTheirBoxInsteadOfBreakingWords) {
    const float lamp = engine::ui::widest_word(*font, "LAMP", 20);
    EXPECT_NEAR(lamp, width_of("LAMP"), 0.01f);
    EXPECT_NEAR(engine::ui::widest_word(*font, "a LAMP\nb", 20), lamp, 0.01f) << "words end at blanks and breaks";
    enum class Want { Keeps, Shrinks, Smallest };
    struct Case {
        const char* what;
        const char* text;
        float width, height;  // box, pixels
        int max_lines;
        Want want;
    };
    // Boxes are multiples of the word's width at size 20. At 1.2 words wide, "LAMP LAMP" wraps to
    // two lines, 40 high: too much for a box of 22 plus 5 slack, fine for 44.
    const Case cases[] = {
        {"fits as it is", "LAMP", lamp + 4.0f, 24, 0, Want::Keeps},
        {"a word too wide for the box shrinks", "LAMP", lamp * 0.75f, 24, 0, Want::Shrinks},
        {"two lines that spill shrink", "LAMP LAMP", lamp * 1.2f, 22, 0, Want::Shrinks},
        {"may wrap where the box holds the lines", "LAMP LAMP", lamp * 1.2f, 44, 0, Want::Keeps},
        {"held to one line", "LAMP LAMP", lamp * 1.2f, 44, 1, Want::Shrinks},
        {"nothing fits: the smallest size", "LAMP", 3.0f, 24, 0, Want::Smallest},
    };
    // Whether `text` fits the case's box at size px, by the rules the painter's text follows.
    const auto fits = [&](const Case& c, float px) {
        TextLayout l;
        if (engine::ui::widest_word(*font, c.text, px) > c.width + 1.0f) return false;
        engine::ui::layout_text(*font, c.text, px, c.width, l);
        if (c.max_lines > 0 && l.line_widths.size() > static_cast<size_t>(c.max_lines)) return false;
        // A single line is never rejected for its height; several lines may spill by a quarter of
        // the size.
        return l.line_widths.size() <= 1 || l.height() <= c.height + px * 0.25f;
    };
    for (const Case& c : cases) {
        const float px = engine::ui::fit_text_px(*font, c.text, 20, c.width, c.height, 8, c.max_lines, out);
        EXPECT_EQ(px, std::round(px)) << c.what << ": the painter draws whole pixel sizes";
        switch (c.want) {
            case Want::Keeps:
                EXPECT_EQ(px, 20.0f) << c.what;
                break;
            case Want::Shrinks:
                EXPECT_GT(px, 8.0f) << c.what;
                EXPECT_LT(px, 20.0f) << c.what;
                EXPECT_TRUE(fits(c, px)) << c.what << " at " << px;
                // Failing one size up proves that px is the largest whole size that fits, not just
                // one that does.
                EXPECT_FALSE(fits(c, px + 1.0f)) << c.what << ": " << px + 1.0f << " fits too";
                break;
            case Want::Smallest:
                // The lower limit is returned even though the word is still wider than the box.
                EXPECT_EQ(px, 8.0f) << c.what;
                break;
        }
    }
}

}  // namespace
