/*
 * Turns a curve file into one curve, choosing the reader by the content and not by the file name.
 * The bytes are read whole under a size limit, and parsing failures of either form are rewritten
 * to name the file.
 */
#include "cli/curve_input.h"

#include "appcore/curves_csv.h"
#include "core/elements/measurement.h"
#include "core/errors.h"
#include "core/filemanager/json_file.h"
#include "core/json_text.h"

namespace tarvel::cli {

core::IVCurve read_curve_file(const QString& path) {
    const std::string name = path.toStdString();
    const std::string bytes =
        core::read_bounded_text(name, {}, MAX_CURVE_FILE_SIZE, "a curve file");
    const QString text = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    try {
        const QString start = text.trimmed().left(1);
        if (start == QLatin1String("{") || start == QLatin1String("[")) {
            core::Json document =
                core::parse_json_text(bytes.data(), bytes.data() + bytes.size(), "not valid JSON");
            if (document.is_array()) {
                if (document.empty()) {
                    throw ValueError("the list holds no measurement");
                }
                // The element is copied out first because it lives inside the array that the
                // assignment replaces.
                document = core::Json(document.front());
            }
            return core::Measurement::create_from_json(document).ivc;
        }
        return appcore::curve_from_csv(text);
    } catch (const FileNotFoundError&) {
        // Passed on as it is, since the handler for Error below would turn it into a ValueError.
        throw;
    } catch (const KeyError& error) {
        // The message is used as the bare key here, so words are put around it.
        throw ValueError("'" + name + "': missing key '" + error.message() + "'");
    } catch (const Error& error) {
        throw ValueError("'" + name + "': " + error.message());
    }
}

}  // namespace tarvel::cli
