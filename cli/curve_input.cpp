#include "cli/curve_input.h"

#include <QFile>
#include <QFileInfo>

#include "appcore/curves_csv.h"
#include "core/elements/measurement.h"
#include "core/errors.h"
#include "core/json_text.h"

namespace tarvel::cli {

core::IVCurve read_curve_file(const QString& path) {
    const std::string name = path.toStdString();
    QFile file(path);
    if (!QFileInfo(file).isFile()) {
        throw FileNotFoundError("No such file: '" + name + "'");
    }
    if (file.size() > MAX_CURVE_FILE_SIZE) {
        throw ValueError("File '" + name + "' is too large to be a curve file (" +
                         std::to_string(file.size()) + " bytes, at most " +
                         std::to_string(MAX_CURVE_FILE_SIZE) + ")");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw OSError("Cannot read file '" + name + "': " + file.errorString().toStdString());
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    try {
        const QString start = text.trimmed().left(1);
        if (start == QLatin1String("{") || start == QLatin1String("[")) {
            const QByteArray bytes = text.toUtf8();
            core::Json document = core::parse_json_text(
                bytes.constData(), bytes.constData() + bytes.size(), "not valid JSON");
            if (document.is_array()) {
                if (document.empty()) {
                    throw ValueError("the list holds no measurement");
                }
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
