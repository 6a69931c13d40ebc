/*
 * Formats numbers for the progression screens without keeping any state.
 */
#include "game/progression/progress_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace game {

std::string general_number(float value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so the end of the text comes from `res.ptr`.
    return std::string(buf, res.ptr);
}

std::string best_time_text(float minutes, float seconds) {
    // Minutes are printed as given, not floored, so callers must pass a whole number. 3 and 7.8
    // give "03:07".
    std::string minute_text = general_number(minutes);
    std::string second_text = general_number(std::floor(seconds));
    if (minutes < 10.0f) minute_text.insert(0, "0");
    if (seconds < 10.0f) second_text.insert(0, "0");
    return minute_text + ":" + second_text;
}

std::string rounded_percent_text(float fraction) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(fraction * 100.0f));
    return buf;
}

int truncated_percent(float fraction) {
    // Kept in float on purpose: 0.9f * 100 is exactly 90 in float but 89.99... in double.
    const float percent = fraction * 100.0f;
    // Written as a negated test so that NaN, which fails every comparison, also returns 0.
    if (!(percent > static_cast<float>(std::numeric_limits<int>::min()))) return 0;
    // The int maximum rounds up to 2147483648 as a float, hence `>=`: converting that value to int
    // would be undefined.
    if (percent >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(percent);
}

}  // namespace game
