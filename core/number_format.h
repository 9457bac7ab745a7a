#pragma once

// Decimal texts of real numbers as the program writes them into files and on screen: the
// shortest text that reads back as the same double, in fixed notation with at least one digit
// after the point ("2.0", "0.25"), and in exponent form below 0.0001 or from 1e16 on
// ("1.5e-05", "1e+16"); "nan", "inf" and "-inf" for the values that are not finite.

#include <string>

namespace tarvel::core {

// The shortest text of `value` that reads back as the same double.
std::string format_shortest(double value);

// Room that write_shortest() needs.
inline constexpr int SHORTEST_TEXT_SIZE = 48;

// Writes the shortest text of a finite `value` at `out` (SHORTEST_TEXT_SIZE chars of room) and
// returns its end: laid out as format_shortest() does, but in exponent form from
// 10^exponent_form_from on. JSON documents use 1e15, their library's limit, so texts stay as
// they were.
char* write_shortest(char* out, double value, int exponent_form_from);

// `value` rounded to 7 digits after the decimal point, written as format_shortest() does.
// Exported curve values are written this way.
std::string format_number(double value);

}  // namespace tarvel::core
