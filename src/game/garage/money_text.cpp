/*
 * Turns whole amounts into label text, with wallet_money() choosing between grouped and plain
 * digits.
 */
#include "game/garage/money_text.h"

#include <cstdlib>

namespace game {

std::string grouped_money(int32_t value) {
    if (value == 0) return "";
    const bool negative = value < 0;
    // Through int64 so the most negative int32 has a magnitude.
    std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three: for 12345, n is 5 and the
        // comma precedes i = 2, giving "12,345".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[static_cast<std::size_t>(i)];
    }
    return negative ? "-" + out : out;
}

std::string wallet_money(int32_t value) {
    return value > 50 ? grouped_money(value) : std::to_string(value);
}

}  // namespace game
