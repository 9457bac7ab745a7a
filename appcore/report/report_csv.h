#pragma once

// The board test report as CSV for scripts and spreadsheets: a header, then one row per pin
// in plan order (element, element name, pin, comment, modes, score, percentage, verdict,
// explanation, the rule that judged and why). Elements and pins are counted from 1. Lines end in
// "\n".

#include <QString>

#include "appcore/report/board_comparison.h"

namespace tarvel::appcore::report {

QString report_csv(const BoardComparison& comparison);

}  // namespace tarvel::appcore::report
