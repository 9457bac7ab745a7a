#pragma once

// SIGINT and SIGTERM close the main window, so that a program stopped from a terminal or by
// its service manager shuts its workers down in order instead of dying mid-save. Open modal
// dialogs and message boxes end first, unanswered (a box returns -1), as does any dialog
// opened after the signal, so that no nested event loop outlives the window.

#include <QWidget>

namespace tarvel::app {

// Installs the handlers once; later calls change the window that is closed. Without a
// window the event loop is told to quit.
void close_on_termination_signals(QWidget* window);

}  // namespace tarvel::app
