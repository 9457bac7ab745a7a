/*
 * Reads a number with an optional metric prefix and unit, and scales it to the plain unit.
 */
#include "appcore/quantity.h"

#include <QRegularExpression>
#include <cmath>

namespace tarvel::appcore {

std::optional<double> parse_quantity(const QString& text, const QString& unit) {
    // Groups are number, prefix and unit: "250 µA" gives 250, µ and A. Both Unicode code points
    // for the micro sign are accepted.
    static const QRegularExpression FORM(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)\\s*"
                       "([kKmMuU\\x{00B5}\\x{03BC}]?)\\s*([A-Za-z]*)\\s*$"));
    const QRegularExpressionMatch match = FORM.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString prefix = match.captured(2).toLower();
    const QString written_unit = match.captured(3);
    if (!written_unit.isEmpty() && written_unit.compare(unit, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // Since the prefix was lowercased, "M" means milli, not mega; what remains after k, m and none
    // is micro.
    const double factor = prefix == QLatin1String("k")   ? 1e3
                          : prefix == QLatin1String("m") ? 1e-3
                          : prefix.isEmpty()             ? 1.0
                                                         : 1e-6;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok) * factor;
    // Scaling can overflow a valid number: "1e308k" becomes infinite and is rejected.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace tarvel::appcore
