// Texts the progression screens show: best times on level buttons and load percentages.
#pragma once

#include <string>

namespace game {

// A number as the game prints it: shortest form that reads back the same, no trailing
// zeros ("3", "3.5", "12").
std::string general_number(float value);

// "mm:ss" of a best time: whole minutes and floored seconds, each with a leading "0" below 10
// ("03:07", "12:45"; a level never played shows "00:00").
std::string best_time_text(float minutes, float seconds);

// A progress fraction as a rounded whole percent with no decimals, followed by "%" ("30%").
std::string rounded_percent_text(float fraction);

// A progress fraction as a truncated whole percent (0.9 -> 90, 0.999 -> 99).
int truncated_percent(float fraction);

}  // namespace game
