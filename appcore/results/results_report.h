#pragma once

// A recorded board test as the board test report shows it, made from the stored curves with
// the scores, verdicts and explanations recorded when the board was tested.

#include "appcore/report/board_comparison.h"
#include "appcore/report/report_html.h"
#include "appcore/results/board_test.h"

namespace tarvel::appcore::results {

// A pin's row of the report, without curves.
report::PinReport report_row(const PinResult& pin);

// Points into the board test, which must outlive it.
report::BoardComparison comparison_of(const BoardTest& test);

// The report page's title: the plan, and the board with its label and time.
report::ReportPage report_page_of(const BoardTest& test);

}  // namespace tarvel::appcore::results
