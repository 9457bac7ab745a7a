/*
 * Finds each measurer's USB place by taking the port name out of its address, looking that port up
 * in the list and cutting the place out of the port's description. Sorting is all or nothing: a
 * single unknown place leaves the whole set in the order given. The overloads without a port list
 * take one fresh listing per call, so all measurers of one sort are judged by the same list.
 */
#include "appcore/usb_ordering.h"

#include <QRegularExpression>
#include <algorithm>

namespace tarvel::appcore {
namespace {

// A port is the address's port when its device name is the port name or ends with it after
// a path separator; a bare substring test would let ttyACM1 find /dev/ttyACM10.
bool names_port(const QString& device, const QString& port) {
    if (!device.endsWith(port)) {
        return false;
    }
    if (device.size() == port.size()) {
        return true;
    }
    // The equal-length case has returned already, so the index is never negative. For
    // "/dev/ttyACM1" and "ttyACM1" it is 12 - 7 - 1 = 4, the last slash.
    const QChar before = device.at(device.size() - port.size() - 1);
    return before == QLatin1Char('/') || before == QLatin1Char('\\');
}

// The platform's form of a serial device address, capturing the port name. The whole address
// must match: "$" alone would also accept a trailing line break.
const QRegularExpression* address_pattern() {
#if defined(Q_OS_WIN)
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(com:\\\\.\\(.+))")));
    return &pattern;
#elif defined(Q_OS_LINUX)
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("com:///dev/(.+)")));
    return &pattern;
#else
    return nullptr;
#endif
}

}  // namespace

std::optional<QString> get_port(const QString& url) {
    const QRegularExpression* pattern = address_pattern();
    if (pattern == nullptr) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = pattern->match(url);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // The group needs at least one character, so an address that stops after the prefix does not
    // match at all.
    return match.captured(1);
}

std::optional<QString> find_address_in_usb_hubs_tree(
    const QString& url, const std::vector<SerialPortDescription>& ports) {
    const std::optional<QString> port = get_port(url);
    if (!port) {
        return std::nullopt;
    }
    const auto found = std::find_if(ports.begin(), ports.end(), [&](const auto& description) {
        return names_port(description.device, *port);
    });
    if (found == ports.end()) {
        return std::nullopt;
    }
    static const QString LOCATION = QStringLiteral("LOCATION=");
    const int at = found->description.indexOf(LOCATION);
    if (at < 0) {
        return std::nullopt;
    }
    // Skips the 9 characters of the marker: "SER=0001 LOCATION=1-1.4:1.0" gives "1-1.4:1.0".
    return found->description.mid(at + LOCATION.size());
}

std::optional<QString> find_address_in_usb_hubs_tree(const QString& url) {
    return find_address_in_usb_hubs_tree(url, list_serial_ports());
}

core::MeasurementSystem::Measurers sort_devices_by_usb_numbers(
    core::MeasurementSystem::Measurers measurers, bool reverse,
    const std::vector<SerialPortDescription>& ports) {
    // Places are gathered with empty owners first, so the early return below still hands back
    // every measurer. Each measurer must be non-null, as its address is read here.
    std::vector<std::pair<QString, std::unique_ptr<core::IVMeasurerBase>>> placed;
    for (auto& measurer : measurers) {
        const std::optional<QString> place =
            find_address_in_usb_hubs_tree(QString::fromStdString(measurer->url()), ports);
        if (!place) {
            return measurers;
        }
        placed.emplace_back(*place, nullptr);
    }
    for (std::size_t i = 0; i < measurers.size(); ++i) {
        placed[i].second = std::move(measurers[i]);
    }
    // Descending order swaps the operands instead of negating the result, which keeps the
    // comparison strict and leaves equal places in their given order. Places compare as text, so
    // "1-1.10:1.0" comes before "1-1.2:1.0".
    std::stable_sort(placed.begin(), placed.end(), [reverse](const auto& a, const auto& b) {
        return reverse ? b.first < a.first : a.first < b.first;
    });
    core::MeasurementSystem::Measurers sorted;
    for (auto& entry : placed) {
        sorted.push_back(std::move(entry.second));
    }
    return sorted;
}

core::MeasurementSystem::Measurers sort_devices_by_usb_numbers(
    core::MeasurementSystem::Measurers measurers, bool reverse) {
    return sort_devices_by_usb_numbers(std::move(measurers), reverse, list_serial_ports());
}

}  // namespace tarvel::appcore
