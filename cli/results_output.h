#pragma once

// How tarvel-cli prints recorded board tests: the list as text, CSV or JSON, one board test's
// pin table, and the figures of a line as text or JSON. Times are shown in local time as text
// and in UTC in CSV and JSON.

#include <QString>
#include <vector>

#include "appcore/results/board_test.h"
#include "appcore/results/results_queries.h"

namespace tarvel::cli {

QString list_text(const std::vector<appcore::results::BoardTestSummary>& tests);
QString list_csv(const std::vector<appcore::results::BoardTestSummary>& tests);
QString list_json(const std::vector<appcore::results::BoardTestSummary>& tests);

QString board_test_text(qint64 id, const appcore::results::BoardTest& test);

QString stats_text(const appcore::results::ResultsStats& stats);
QString stats_json(const appcore::results::ResultsStats& stats);

}  // namespace tarvel::cli
