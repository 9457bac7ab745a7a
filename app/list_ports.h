#pragma once

// The port selection at start: scans the serial ports for measurers while a progress window
// shows the port being probed, then asks the operator in the port selection window.

#include <QStringList>

#include "appcore/port_scan.h"

namespace tarvel::app {

// The two channel paths the operator confirmed (test channel first, then reference), or an
// empty list when a window was closed without OK. Runs an event loop until then; SIGINT and
// SIGTERM close the window that is open. Raises OSError "Unsupported platform" where ports
// cannot be listed.
QStringList list_ports(const appcore::PortScanEnvironment& environment = {});

}  // namespace tarvel::app
