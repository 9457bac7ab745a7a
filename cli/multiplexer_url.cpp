/*
 * Picks the multiplexer class by the form of the URL, hands the caller an object it owns, and
 * refuses a URL of neither form.
 */
#include "cli/multiplexer_url.h"

#include "appcore/measurer_factory.h"
#include "cli/console.h"
#include "core/analogmultiplexer/analog_multiplexer.h"
#include "core/analogmultiplexer/analog_multiplexer_virtual.h"
#include "core/errors.h"

namespace tarvel::cli {

std::unique_ptr<core::AnalogMultiplexerBase> open_multiplexer(const QString& url) {
    // Tested first, so a virtual URL does not reach the device branch.
    if (appcore::is_virtual_path(url)) {
        return std::make_unique<core::AnalogMultiplexerVirtual>();
    }
    if (appcore::is_hardware_path(url)) {
        try {
            return std::make_unique<core::AnalogMultiplexer>(url.toStdString());
        } catch (const RuntimeError& error) {
            // Only a RuntimeError is reworded this way; other exceptions pass through unchanged.
            throw RuntimeError("No multiplexer answers on " + url.toStdString() + " (" +
                               error_text(error) + ")");
        }
    }
    throw ValueError("No multiplexer for the URL '" + url.toStdString() +
                     "': give \"virtual\" or a device address containing \"com:\"");
}

}  // namespace tarvel::cli
