#pragma once

// The figures of a production line as one self-contained HTML page, like the board test
// report's: boards tested, passed and failed, the yield per day as a bar chart, the pins that
// fail most, and those pins on the plan's photograph when the figures are of one plan. No
// network and no scripts; every recorded text is escaped.

#include <QString>

#include "appcore/results/results_queries.h"

namespace tarvel::appcore::results {

// `title` says what the figures cover, such as the plan and the first day.
QString stats_html(const ResultsStats& stats, const QString& title);

}  // namespace tarvel::appcore::results
