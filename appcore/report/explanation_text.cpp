/*
 * Formats numbers as short text with a unit, keeping no state between calls. times and
 * signed_volts build on figure_text, while the others choose their own digits and prefix.
 */
#include "appcore/report/explanation_text.h"

#include <cmath>
#include <utility>

namespace tarvel::appcore::report {

// With two decimals 2.346 becomes "2.35", while 1234 switches to "1.23e+03".
QString figure_text(double value, int decimals) {
    return std::abs(value) < 1000 ? QString::number(value, 'f', decimals)
                                  : QString::number(value, 'g', 3);
}

QString times(double value) {
    return figure_text(value, 2) + QStringLiteral(" × reference");
}

QString current_text(double amperes) {
    // 0.00005 A reads "50 µA"; exactly 0.0001 A is already shown in milliamperes.
    if (std::abs(amperes) < 1e-4) {
        return QString::number(amperes * 1e6, 'g', 3) + QStringLiteral(" µA");
    }
    return QString::number(amperes * 1000, 'g', 3) + QStringLiteral(" mA");
}

QString volts(double value) {
    return QString::number(value, 'g', 3) + QStringLiteral(" V");
}

QString si_text(double value, const char* unit) {
    // Must stay sorted from largest to smallest, since the first size not above the magnitude is
    // used.
    static const std::pair<double, const char*> PREFIXES[] = {
        {1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "µ"}, {1e-9, "n"}};
    for (const auto& [size, prefix] : PREFIXES) {
        if (std::abs(value) >= size) {
            const double scaled = value / size;
            // Keeps three digits: 4.70, 47.0, 470.
            const int decimals = std::abs(scaled) >= 100 ? 0 : std::abs(scaled) >= 10 ? 1 : 2;
            return QString::number(scaled, 'f', decimals) +
                   QStringLiteral(" %1%2").arg(QString::fromUtf8(prefix), QString::fromUtf8(unit));
        }
    }
    // Reached by magnitudes below 1e-9, zero included, which reads as "0 p" and the unit.
    return QString::number(value * 1e12, 'g', 3) + QStringLiteral(" p") + QString::fromUtf8(unit);
}

QString signed_volts(double value) {
    // Only the plus is added here; a negative number brings its own sign and zero gets none.
    return (value > 0 ? QStringLiteral("+") : QString()) + figure_text(value, 2) +
           QStringLiteral(" V");
}

}  // namespace tarvel::appcore::report
