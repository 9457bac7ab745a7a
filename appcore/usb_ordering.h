#pragma once

// Orders hardware measurers by the place of their serial port in the USB hub tree, so that
// the two channels follow the physical ports whatever order their addresses were given in.

#include <QString>
#include <optional>
#include <vector>

#include "appcore/serial_ports.h"
#include "core/measurementmanager/measurement_system.h"

namespace tarvel::appcore {

// The port name inside a device address: "com:///dev/ttyACM0" -> "ttyACM0" on Linux,
// "com:\\.\COM3" -> "COM3" on Windows; absent when the address has another form.
std::optional<QString> get_port(const QString& url);

// The USB place of the address's port among the given ports (or the platform's), the text
// after the first "LOCATION=" of its description; absent when the port or the place is unknown.
std::optional<QString> find_address_in_usb_hubs_tree(
    const QString& url, const std::vector<SerialPortDescription>& ports);
std::optional<QString> find_address_in_usb_hubs_tree(const QString& url);

// The measurers sorted by USB place as text (stable, descending when reverse); in the given
// order when any place is unknown.
core::MeasurementSystem::Measurers sort_devices_by_usb_numbers(
    core::MeasurementSystem::Measurers measurers, bool reverse,
    const std::vector<SerialPortDescription>& ports);
core::MeasurementSystem::Measurers sort_devices_by_usb_numbers(
    core::MeasurementSystem::Measurers measurers, bool reverse = false);

}  // namespace tarvel::appcore
