#pragma once

// What the operator is told once a board test is recorded: its board and verdict, how many
// pins passed, failed or were not measured, and which pins failed.

#include <QString>

#include "appcore/results/board_test.h"

namespace tarvel::app {

QString board_test_summary(const appcore::results::BoardTest& test);

}  // namespace tarvel::app
