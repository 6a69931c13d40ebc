// How the game writes clock and best-time values on labels.
#pragma once

#include <string>

namespace game {

// A number in the shortest form that reads back the same, no trailing zeros ("3", "3.5").
std::string general_number_text(float value);

// "mm:ss": minutes in the general form and floored seconds, each with a leading "0" below 10
// ("02:58", "12:05", a clock at zero "00:00"). Values below 0 show as 0.
std::string padded_clock_text(float minutes, float seconds);

// "m:s": the same values without leading zeros ("2:5").
std::string plain_clock_text(float minutes, float seconds);

// "mm : ss : hh" of a stopwatch: whole minutes, seconds within the minute and hundredths,
// each at least two digits (75.25 s shows "01 : 15 : 25").
std::string stopwatch_text(int minutes, int seconds, int hundredths);

}  // namespace game
