#pragma once

// The serial-port scan for RAVO10 measurers: every candidate port of the platform that opens
// as a serial port is probed with the compatibility check of a RAVO10 measurer. Used by the
// port selection window and the command-line tool.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarvel::appcore {

enum class PortPlatform { WINDOWS, LINUX, MACOS, OTHER };

PortPlatform current_port_platform();

// The candidate port names: COM1 to COM256 on Windows, the device files /dev/tty[A-Za-z]* on
// Linux and /dev/tty.* on macOS; an OSError "Unsupported platform" elsewhere. The device
// directory is TARVEL_SERIAL_DEVICE_DIR instead of /dev when that is set (a test's
// pseudo-terminals).
QStringList candidate_ports(PortPlatform platform = current_port_platform());

// The RAVO10 library's address of a port: "com:\\.\COM3" on Windows, "com:///dev/ttyACM0" on
// Linux; absent on other platforms, whose ports are not probed.
std::optional<QString> port_url(const QString& port_name,
                                PortPlatform platform = current_port_platform());

// Whether the port opens as a serial port with the default settings; it is closed at once.
enum class PortOpening { OPENED, FAILED, PERMISSION_DENIED };
PortOpening open_serial_port(const QString& port_name);

// What the scan works with; tests hand in their own ports and opener.
struct PortScanEnvironment {
    PortPlatform platform = current_port_platform();
    std::function<QStringList()> candidates;  // unset: candidate_ports(platform)
    std::function<PortOpening(const QString&)> open = open_serial_port;
    // Receives the line for each refused port; unset: the line goes to standard output.
    std::function<void(const QString&)> print_line;
    // Told of each port the user may not open; unset: such a port is dropped as any other
    // that does not open.
    std::function<void(const QString&)> permission_denied;
    // Told before each candidate is tried: its index from 0, the number of candidates, its name.
    std::function<void(int, int, const QString&)> progress;
};

// The URLs of the available ports on which a compatible measurer answers, in candidate order.
// Each refused port gives the line "<url> is not KELVO controller".
QStringList find_ravo_ports(const PortScanEnvironment& environment = {});

}  // namespace tarvel::appcore
