#pragma once

// What is asked of the recorded board tests, and what comes back: the board tests that match a
// filter, newest first, and the figures of a production line (yield, the pins that fail most).

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "appcore/results/board_test.h"

namespace tarvel::appcore::results {

struct ResultsFilter {
    std::optional<QString> plan;   // the plan's file name
    std::optional<QString> board;  // the board's label
    std::optional<QDateTime> since;
};

// One line of the list: a board test without its pins.
struct BoardTestSummary {
    qint64 id = 0;
    QString plan;
    QString board;
    QString instrument;
    QDateTime started;
    QDateTime ended;
    double threshold = 0;
    BoardVerdict verdict = BoardVerdict::NOT_COMPLETE;
    int pins = 0;
    int passed = 0;
    int failed = 0;
    int not_compared = 0;
};

struct FailingPin {
    QString plan;
    std::size_t element;  // counted from 0
    std::size_t pin;      // counted from 0 within the element
    std::optional<std::string> element_name;
    double x = 0;  // on the plan's image
    double y = 0;
    int failures = 0;
};

struct DayYield {
    QString day;  // "2027-01-02", UTC
    int boards = 0;
    int passed = 0;
};

struct ResultsStats {
    int boards = 0;
    int passed = 0;
    int failed = 0;
    int not_complete = 0;
    std::vector<FailingPin> pins;  // worst first
    std::vector<DayYield> days;    // oldest first
    // The photograph of the filter's plan, as last recorded, when the filter names one.
    std::optional<QImage> plan_image;

    // Passed boards among the boards tested, 0 to 1; 0 when none was tested.
    double yield() const { return boards == 0 ? 0.0 : static_cast<double>(passed) / boards; }
};

}  // namespace tarvel::appcore::results
