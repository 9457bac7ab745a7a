#include "appcore/curves_csv.h"

#include <QStringList>
#include <algorithm>

#include "core/number_format.h"

namespace tarvel::appcore {

namespace {

QString quoted(QString text) {
    return '"' + text.replace('"', QStringLiteral("\"\"")) + '"';
}

QString number(double value) {
    return QString::fromStdString(core::format_number(value));
}

std::size_t point_count(const CsvCurve& curve) {
    return std::min(curve.voltages->size(), curve.currents->size());
}

}  // namespace

QString curves_csv(const std::vector<CsvCurve>& curves, const QString& x_unit,
                   const QString& y_unit) {
    QStringList header;
    std::size_t rows = 0;
    for (const CsvCurve& c : curves) {
        header << quoted(c.title + " Voltage, " + x_unit)
               << quoted(c.title + " Current, " + y_unit);
        rows = std::max(rows, point_count(c));
    }
    QString text = header.join(',') + '\n';
    for (std::size_t i = 0; i < rows; ++i) {
        QStringList cells;
        for (const CsvCurve& c : curves) {
            if (i < point_count(c)) {
                cells << number((*c.voltages)[i]) + ',' + number((*c.currents)[i]);
            } else {
                cells << QStringLiteral(",");
            }
        }
        text += cells.join(',') + '\n';
    }
    return text;
}

}  // namespace tarvel::appcore
