/*
 * Finds the serial ports on which a compatible measurer answers. The scan takes the platform's
 * candidate names, or those the environment hands in, and passes each through three gates in turn:
 * it must open as a serial port, the platform must have a URL form for it, and creating a measurer
 * on that URL must not throw. A port that fails a gate is skipped and the scan goes on; only the
 * last gate prints a line.
 */
#include "appcore/port_scan.h"

#include <QDir>
#include <QSerialPort>
#include <cstdio>

#include "appcore/measurer_factory.h"
#include "core/errors.h"

namespace tarvel::appcore {
namespace {

constexpr int MAX_WINDOWS_PORT = 256;

QStringList device_files(const QString& pattern) {
    const QDir dev(qEnvironmentVariable("TARVEL_SERIAL_DEVICE_DIR", QStringLiteral("/dev")));
    QStringList paths;
    // On Unix, Qt lists device files only when QDir::System is given. The name order is textual,
    // so ttyUSB10 comes before ttyUSB2.
    for (const QString& name : dev.entryList(
             {pattern}, QDir::System | QDir::Files | QDir::Dirs | QDir::Hidden, QDir::Name)) {
        paths << dev.filePath(name);
    }
    return paths;
}

void print_to_stdout(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // Without the flush, lines sent to a pipe could sit in the buffer while the scan goes on.
    std::fflush(stdout);
}

}  // namespace

PortPlatform current_port_platform() {
#if defined(Q_OS_WIN)
    return PortPlatform::WINDOWS;
#elif defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN)
    return PortPlatform::LINUX;
#elif defined(Q_OS_MACOS)
    return PortPlatform::MACOS;
#else
    return PortPlatform::OTHER;
#endif
}

QStringList candidate_ports(PortPlatform platform) {
    switch (platform) {
        case PortPlatform::WINDOWS: {
            QStringList names;
            for (int i = 1; i <= MAX_WINDOWS_PORT; ++i) {
                names << QStringLiteral("COM%1").arg(i);
            }
            return names;
        }
        case PortPlatform::LINUX:
            // The letter after "tty" is required: ttyS0 and ttyACM0 match, while tty itself and
            // virtual consoles such as tty1 do not.
            return device_files(QStringLiteral("tty[A-Za-z]*"));
        case PortPlatform::MACOS:
            return device_files(QStringLiteral("tty.*"));
        case PortPlatform::OTHER:
            break;
    }
    throw OSError("Unsupported platform");
}

std::optional<QString> port_url(const QString& port_name, PortPlatform platform) {
    switch (platform) {
        case PortPlatform::WINDOWS:
            return QStringLiteral("com:\\\\.\\") + port_name;
        case PortPlatform::LINUX:
            return QStringLiteral("com://") + port_name;
        default:
            return std::nullopt;
    }
}

PortOpening open_serial_port(const QString& port_name) {
    QSerialPort port(port_name);
    if (!port.open(QIODevice::ReadWrite)) {
        return port.error() == QSerialPort::PermissionError ? PortOpening::PERMISSION_DENIED
                                                            : PortOpening::FAILED;
    }
    port.close();
    return PortOpening::OPENED;
}

QStringList find_ravo_ports(const PortScanEnvironment& environment) {
    const QStringList candidates =
        environment.candidates ? environment.candidates() : candidate_ports(environment.platform);
    const auto print_line = environment.print_line ? environment.print_line : print_to_stdout;
    QStringList found;
    for (int i = 0; i < candidates.size(); ++i) {
        const QString& port = candidates[i];
        if (environment.progress) {
            environment.progress(i, candidates.size(), port);
        }
        const PortOpening opening = environment.open(port);
        if (opening == PortOpening::PERMISSION_DENIED && environment.permission_denied) {
            environment.permission_denied(port);
        }
        if (opening != PortOpening::OPENED) {
            continue;
        }
        // On macOS a port can open and still be dropped here, silently, because port_url has no
        // form for that platform.
        const std::optional<QString> url = port_url(port, environment.platform);
        if (!url) {
            continue;
        }
        try {
            // Deferred opening: the measurer's own handle is never opened, the check's is
            // closed again, so destroying it at once frees the port.
            create_ravo10_measurer(*url);
            found << *url;
        } catch (const std::exception&) {
            // Any standard exception counts as a refusal, whatever its cause, and the loop moves
            // on to the next candidate.
            print_line(QStringLiteral("%1 is not KELVO controller").arg(*url));
        }
    }
    return found;
}

}  // namespace tarvel::appcore
