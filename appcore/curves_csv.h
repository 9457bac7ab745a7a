#pragma once

// The curves CSV format, written and read back. The CSV text of exported curves: a quoted voltage
// and current column per curve, then one line per point index, with empty cells where a curve has
// no more points. Values are volts and amperes as stored, written by core::format_number. Lines end
// in "\n".

#include <QString>
#include <vector>

#include "core/elements/iv_curve.h"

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

// The first curve of such text (CRLF line ends too). A ValueError, naming the line, for text
// that is not an export.
core::IVCurve curve_from_csv(const QString& text);

}  // namespace tarvel::appcore
