// tarvel-cli ports: the serial ports that hold a compatible measurer.

#include "appcore/port_scan.h"
#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"

namespace tarvel::cli {

int run_ports(const QStringList& arguments) {
    const CommandParser parser(
        QStringLiteral("tarvel-cli ports"),
        QStringLiteral("Probes every serial port and prints the URL of each one on which a "
                       "compatible RAVO10 measurer answers, one per line; a port that answers "
                       "otherwise gives the line \"<url> is not KELVO controller\". Devices "
                       "are checked against the compatibility file cur.ini."));
    parser.parse(arguments);
    for (const QString& url : appcore::find_ravo_ports()) {
        print_result(url + QLatin1Char('\n'));
    }
    return 0;
}

}  // namespace tarvel::cli
