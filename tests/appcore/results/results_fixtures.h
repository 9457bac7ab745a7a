#pragma once

// Board tests made in the test, of any size, for the results store's tests, benchmarks and
// writer program: each pin has a reference and a test curve, and the chosen pins fail.

#include <QDateTime>
#include <QString>
#include <set>

#include "appcore/results/board_test.h"

namespace tarvel::test {

struct SyntheticBoard {
    int pins = 10;
    QString board = QStringLiteral("4711");
    QString plan = QStringLiteral("board.uzf");
    std::set<int> failing;  // pin positions, from 0
    int curve_points = 20;
    QDateTime started = QDateTime(QDate(2027, 1, 2), QTime(9, 0), Qt::UTC);
};

// Ten pins per element, elements named "U1", "U2", ...; the plan's hash follows its name.
appcore::results::BoardTest synthetic_board_test(const SyntheticBoard& board);

}  // namespace tarvel::test
