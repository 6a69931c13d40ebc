/*
 * Builds clock labels in two stages: values are first clamped to zero or above, then written as
 * text, with or without padding. Only seconds are floored, so fractional minutes would show their
 * fraction.
 */
#include "game/game_state/time_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace game {
namespace {

// "+ 0.0f" turns a negative zero into zero, which would otherwise print as "-0".
float shown_minutes(float minutes) {
    return std::max(minutes, 0.0f) + 0.0f;
}
float shown_seconds(float seconds) {
    return std::max(std::floor(seconds), 0.0f) + 0.0f;
}

std::string with_leading_zero(float value) {
    std::string text = general_number_text(value);
    // Tests the number, not the text length: 9 gives "09", 10 stays "10".
    if (value < 10.0f) text.insert(0, "0");
    return text;
}

}  // namespace

std::string general_number_text(float value) {
    char buf[32];
    // to_chars writes no terminator, so the string is built from the end pointer it returns.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string padded_clock_text(float minutes, float seconds) {
    return with_leading_zero(shown_minutes(minutes)) + ":" + with_leading_zero(shown_seconds(seconds));
}

std::string plain_clock_text(float minutes, float seconds) {
    return general_number_text(shown_minutes(minutes)) + ":" + general_number_text(shown_seconds(seconds));
}

std::string stopwatch_text(int minutes, int seconds, int hundredths) {
    // Three int values of up to 11 characters, two separators and the terminator need 40 bytes.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d : %02d : %02d", minutes, seconds, hundredths);
    return buf;
}

}  // namespace game
