#pragma once

// The platform's serial ports with their hardware description. The description of a USB port
// ends with "LOCATION=" and the port's place in the USB hub tree (bus, hub port chain,
// configuration and interface, as in 1-1.4:1.0), so that devices can be told apart by the
// physical port they sit on.

#include <QString>
#include <vector>

namespace tarvel::appcore {

struct SerialPortDescription {
    QString device;       // "/dev/ttyACM0" on Linux, "COM3" on Windows
    QString description;  // "USB VID:PID=0483:5740 SER=0001 LOCATION=1-1.4:1.0", or the port's own
};

std::vector<SerialPortDescription> list_serial_ports();

}  // namespace tarvel::appcore
