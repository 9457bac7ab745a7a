// The start routine of tarvel-cli.

#include <QCoreApplication>

#include "cli/cli.h"
#include "core/log.h"

int main(int argc, char** argv) {
    tarvel::core::set_logger();
    // Results and failures speak for themselves; -v shows the log's INFO lines as well.
    tarvel::core::set_info_logging(false);
    // A device library's own lines are told apart from the tool's results and errors.
    tarvel::core::set_foreign_line_prefix(QStringLiteral("tarvel-cli: "));
    // No event loop runs; the application object gives the program directory and Qt's plugins.
    QCoreApplication application(argc, argv);
    return tarvel::cli::run_cli(QCoreApplication::arguments().mid(1));
}
