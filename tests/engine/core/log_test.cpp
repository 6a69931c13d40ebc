/*
 * One table of strings goes through the escaping function directly and then through a captured
 * error call, so both routes must give the same text. Well-formed UTF-8 and tabs pass unchanged;
 * control bytes and malformed sequences become \xNN, with one escape for each bad byte.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, LinesArePrintableUtf8WithInvalidBytesAndControlsEscaped) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"Ba\xc5\x9flang\xc4\xb1\xc3\xa7 \xf0\x9f\x9a\x97\ttab",
         "Ba\xc5\x9flang\xc4\xb1\xc3\xa7 \xf0\x9f\x9a\x97\ttab"},
        {"lone \xff byte", "lone \\xff byte"},
        {"cut \xc5", "cut \\xc5"},                     // a sequence the text ends inside
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},  // '/' in two bytes
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"past \xf4\x90\x80\x80", "past \\xf4\\x90\\x80\\x80"},  // above U+10FFFF
        {"bell\a esc\x1b[2J", "bell\\x07 esc\\x1b[2J"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::log::printable(c.text), c.printed) << c.printed;
        engine::log::Capture cap;
        cap.silence(true);
        engine::log::error(c.text);
        // Stops here on a mismatch, because the next check indexes the first line.
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0], c.printed);
    }
}

}  // namespace
