// The start routine of tarvel-cli.

#include <QCoreApplication>

#include "cli/cli.h"
#include "core/log.h"

int main(int argc, char** argv) {
    tarvel::core::set_logger();
    // No event loop runs; the application object gives the program directory and Qt's plugins.
    QCoreApplication application(argc, argv);
    return tarvel::cli::run_cli(QCoreApplication::arguments().mid(1));
}
