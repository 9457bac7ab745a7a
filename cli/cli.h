#pragma once

// The command line of tarvel-cli: the command name chooses the command, which parses the
// rest. Exit status 0 on success, 1 when the work fails (one line on standard error), 2 for a
// malformed command line.

#include <QStringList>

namespace tarvel::cli {

// The arguments after the program name.
int run_cli(const QStringList& arguments);

}  // namespace tarvel::cli
