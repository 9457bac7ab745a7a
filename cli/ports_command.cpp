// tarvel-cli ports: the serial ports that hold a compatible measurer.

#include "appcore/port_scan.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"

namespace tarvel::cli {

// Results and remarks are kept apart: URLs go to standard output, while the lines about ports that
// answer otherwise or may not be opened go to standard error through the callbacks of the
// environment.
int run_ports(const QStringList& arguments) {
    const CommandParser parser(
        QStringLiteral("tarvel-cli ports"),
        QStringLiteral("Probes every serial port and prints the URL of each one on which a "
                       "compatible RAVO10 measurer answers, one per line; a port that answers "
                       "otherwise gives the line \"<url> is not KELVO controller\" on standard "
                       "error, as does a port the user may not open. Devices are checked "
                       "against the compatibility file cur.ini."));
    // The result is not needed, as the command has no options of its own; the call still lets the
    // parser judge the arguments.
    parser.parse(arguments);
    appcore::PortScanEnvironment environment;
    environment.print_line = print_progress;
    environment.permission_denied = [](const QString& port) {
        print_progress(QStringLiteral("warning: %1 may not be opened (permission denied): join "
                                      "the \"dialout\" group (sudo usermod -aG dialout $USER) "
                                      "and log in again")
                           .arg(port));
    };
    // The search returns its whole list before the first URL is printed. Finding no port prints
    // nothing here and still gives 0.
    for (const QString& url : appcore::find_ravo_ports(environment)) {
        print_result(url + QLatin1Char('\n'));
    }
    return 0;
}

}  // namespace tarvel::cli
