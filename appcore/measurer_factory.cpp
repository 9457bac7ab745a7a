/*
 * Sorts a channel path by its text and constructs the measurer that fits. create_measurer knows
 * the virtual and hardware forms and answers null for the rest; create_tool_measurer puts the
 * network form in front of it, turns that null into a ValueError and opens hardware before handing
 * it over.
 */
#include "appcore/measurer_factory.h"

#include <QDir>

#include "core/errors.h"
#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "core/ivmeasurer/orla/iv_measurer_orla.h"

namespace tarvel::appcore {

bool is_virtual_path(const QString& path) {
    return path == VIRTUAL_CHANNEL_PATH;
}

bool is_hardware_path(const QString& path) {
    return path.contains(QLatin1String("com:"));
}

bool is_network_path(const QString& path) {
    return path.startsWith(QLatin1String("xmlrpc://"), Qt::CaseInsensitive);
}

QString compatibility_file_path() {
    // An installation's launcher names the system's file; the caller's working directory is
    // then whatever directory the user started the program from.
    const QString named = qEnvironmentVariable("TARVEL_CUR_INI");
    // A variable that is set but empty counts as unset. An absolute name is kept as it is, a
    // relative one is resolved against the working directory.
    return QDir::current().absoluteFilePath(named.isEmpty() ? QStringLiteral("cur.ini") : named);
}

std::unique_ptr<core::IVMeasurerBase> create_virtual_measurer(
    std::shared_ptr<core::MeasurerClock> clock) {
    return std::make_unique<core::IVMeasurerVirtual>("", "", false, std::move(clock));
}

std::unique_ptr<core::IVMeasurerRAVO10> create_ravo10_measurer(const QString& url,
                                                               bool force_open) {
    return std::make_unique<core::IVMeasurerRAVO10>(
        url.toStdString(), "", compatibility_file_path().toStdString(), true, force_open);
}

std::unique_ptr<core::IVMeasurerBase> create_measurer(const QString& path, bool force_open,
                                                      std::shared_ptr<core::MeasurerClock> clock) {
    if (is_virtual_path(path)) {
        return create_virtual_measurer(std::move(clock));
    }
    // The clock serves the virtual measurer alone; it is dropped for a hardware path.
    if (is_hardware_path(path)) {
        return create_ravo10_measurer(path, force_open);
    }
    return nullptr;
}

std::unique_ptr<core::IVMeasurerBase> create_orla_measurer(const QString& url) {
    return std::make_unique<core::IVMeasurerOrla>(url.toStdString(), "", true);
}

std::unique_ptr<core::IVMeasurerBase> create_tool_measurer(const QString& path) {
    if (is_network_path(path)) {
        return create_orla_measurer(path);
    }
    std::unique_ptr<core::IVMeasurerBase> measurer = create_measurer(path);
    if (!measurer) {
        throw ValueError("No measurer for the channel path '" + path.toStdString() +
                         "': give \"virtual\", a device address containing \"com:\" or "
                         "xmlrpc://HOST[:PORT]");
    }
    // If opening throws, the unique_ptr destroys the measurer on the way out and the caller gets
    // the exception.
    if (is_hardware_path(path)) {
        measurer->open_device();
    }
    return measurer;
}

}  // namespace tarvel::appcore
