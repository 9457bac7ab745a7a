#pragma once

// The CSV text of exported curves: a quoted voltage and current column per curve, then one
// line per point index, with empty cells where a curve has no more points. Values are volts
// and amperes as stored, written by core::format_number. Lines end in "\n".

#include <QString>
#include <vector>

namespace tarvel::appcore {

// One curve's columns; the point count is that of the shorter vector. The vectors are not
// copied, so they must outlive the call.
struct CsvCurve {
    QString title;
    const std::vector<double>* voltages;
    const std::vector<double>* currents;
};

QString curves_csv(const std::vector<CsvCurve>& curves, const QString& x_unit,
                   const QString& y_unit);

}  // namespace tarvel::appcore
