#pragma once

// The figures of the explanations as people read them: short, with their units.

#include <QString>

namespace tarvel::appcore::report {

// A figure with `decimals` decimals where that is short, else in three significant digits, so
// that no figure reads as a long row of digits.
QString figure_text(double value, int decimals);
// "2.35 × reference".
QString times(double value);
// Milliamperes as the plot shows them; microamperes below 0.1 mA, which would start with zeros.
QString current_text(double amperes);
// "0.7 V", and "+0.70 V" with its sign.
QString volts(double value);
QString signed_volts(double value);
// "2.20 µF", "10.0 kΩ": three significant digits after the prefix that keeps them short.
QString si_text(double value, const char* unit);

}  // namespace tarvel::appcore::report
