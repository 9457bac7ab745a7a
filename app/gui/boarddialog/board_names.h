#pragma once

// Names of test-plan files as the operator sees them: the default name of a new plan and the
// shortening of long names on buttons and labels. Used by the plan dialog and the main window.

#include <QString>
#include <QStringList>

namespace tarvel::app {

// "board N" for the first N = 1, 2, ... whose "board N.uzf" is not in `boards`.
QString get_default_board_name(const QStringList& boards);

// A name longer than `max_length` characters becomes its first max_length - 8 characters,
// "..." and its last 5 characters; a shorter one is returned unchanged.
QString get_shortened_name(const QString& name, int max_length);

}  // namespace tarvel::app
