// How the garage writes amounts of money on its labels.
#pragma once

#include <cstdint>
#include <string>

namespace game {

// The custom pattern "###,###,###,###": digits in groups of three joined by ",", no leading
// zeros, so 0 gives an empty string and 1000 gives "1,000".
std::string grouped_money(int32_t value);

// The wallet's labels: above 50 the grouped pattern, 50 and below (0 and debts included) the
// plain decimal form, so an empty purse reads "0" rather than nothing.
std::string wallet_money(int32_t value);

}  // namespace game
