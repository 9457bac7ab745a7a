/*
 * Turns a file or standard input into one curve. The bytes are read whole under a size bound, the
 * first non-blank character picks the JSON or the CSV reader, and errors of that parsing are
 * rethrown as ValueErrors that carry the input's name. The reading itself comes before the try
 * block, so its errors pass on as they were thrown.
 */
#include "cli/curve_input.h"

#include <cstdio>

#include "appcore/curves_csv.h"
#include "cli/output_file.h"
#include "core/elements/measurement.h"
#include "core/errors.h"
#include "core/filemanager/json_file.h"
#include "core/json_text.h"

namespace tarvel::cli {
namespace {

std::string read_standard_input() {
    std::string text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
        text.append(buffer, n);
        // The bound is checked after each chunk, so at most one buffer (65536 bytes) beyond it is
        // held; input of exactly the limit passes.
        if (text.size() > static_cast<std::size_t>(MAX_CURVE_FILE_SIZE)) {
            throw ValueError("Standard input is too large to be a curve file");
        }
    }
    // fread also returns 0 on an error, so ferror has to tell a failed read from the end of the
    // input.
    if (std::ferror(stdin)) {
        throw OSError("Cannot read standard input");
    }
    return text;
}

}  // namespace

core::IVCurve read_curve_file(const QString& path) {
    const bool standard_input = path == STANDARD_STREAM;
    const std::string name = standard_input ? "standard input" : path.toStdString();
    const std::string bytes =
        standard_input ? read_standard_input()
                       : core::read_bounded_text(name, {}, MAX_CURVE_FILE_SIZE, "a curve file");
    const QString text = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    try {
        // Blank input gives an empty start and so goes to the CSV reader.
        const QString start = text.trimmed().left(1);
        if (start == QLatin1String("{") || start == QLatin1String("[")) {
            core::Json document =
                core::parse_json_text(bytes.data(), bytes.data() + bytes.size(), "not valid JSON");
            if (document.is_array()) {
                if (document.empty()) {
                    throw ValueError("the list holds no measurement");
                }
                // The element is copied out first, since the assignment replaces the list that
                // holds it.
                document = core::Json(document.front());
            }
            return core::Measurement::create_from_json(document).ivc;
        }
        return appcore::curve_from_csv(text);
    } catch (const FileNotFoundError&) {
        throw;
    } catch (const KeyError& error) {
        throw ValueError("'" + name + "': missing key '" + error.message() + "'");
    } catch (const Error& error) {
        throw ValueError("'" + name + "': " + error.message());
    }
}

}  // namespace tarvel::cli
