/*
 * Lists the serial ports Qt reports and gives each a text built from its USB identifiers, its
 * serial number and, on Linux, its place found through udev. A port without both USB identifiers
 * keeps its own description and is not looked up in udev. On other platforms the place is left
 * out, so code that orders devices by it finds none there.
 */
#include "appcore/serial_ports.h"

#include <QSerialPortInfo>
#include <QtGlobal>
#include <memory>

#ifdef Q_OS_LINUX
#include <libudev.h>
#endif

namespace tarvel::appcore {
namespace {

// The sysfs name of the USB interface above the tty device, such as 1-1.4:1.0; empty when
// the port is not on USB or udev does not know it.
QString usb_location(const QSerialPortInfo& port) {
#ifdef Q_OS_LINUX
    std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), &udev_unref);
    if (!context) {
        return {};
    }
    // udev knows a tty by its bare name, such as ttyACM0, not by its /dev path. Declared after the
    // context, the device is released before it.
    std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
        udev_device_new_from_subsystem_sysname(context.get(), "tty",
                                               port.portName().toLocal8Bit().constData()),
        &udev_device_unref);
    if (!device) {
        return {};
    }
    // The parent belongs to the child device and is not released separately.
    udev_device* interface =
        udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_interface");
    if (interface == nullptr) {
        return {};
    }
    return QString::fromLocal8Bit(udev_device_get_sysname(interface));
#else
    Q_UNUSED(port);
    return {};
#endif
}

QString hardware_description(const QSerialPortInfo& port) {
    if (!port.hasVendorIdentifier() || !port.hasProductIdentifier()) {
        return port.description().isEmpty() ? QStringLiteral("n/a") : port.description();
    }
    const auto hex = [](quint16 value) {
        // Pads to four digits, so 0x483 becomes "0483" and 0xab becomes "00AB".
        return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
    };
    QString text = QStringLiteral("USB VID:PID=") + hex(port.vendorIdentifier()) +
                   QLatin1Char(':') + hex(port.productIdentifier());
    if (!port.serialNumber().isEmpty()) {
        text += QStringLiteral(" SER=") + port.serialNumber();
    }
    // The location has to stay last: find_address_in_usb_hubs_tree takes everything after
    // "LOCATION=" as the place.
    const QString location = usb_location(port);
    if (!location.isEmpty()) {
        text += QStringLiteral(" LOCATION=") + location;
    }
    return text;
}

}  // namespace

std::vector<SerialPortDescription> list_serial_ports() {
    std::vector<SerialPortDescription> ports;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        const QString device = port.portName();
#else
        // A full path here and a bare name on Windows are both accepted by names_port.
        const QString device = port.systemLocation();
#endif
        ports.push_back({device, hardware_description(port)});
    }
    return ports;
}

}  // namespace tarvel::appcore
