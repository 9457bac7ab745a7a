#include "core/filemanager/json_file.h"

#include <QFile>
#include <QFileInfo>

#include "core/errors.h"

namespace tarvel::core {

Json read_json_file(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!QFileInfo(file).isFile()) {
        throw FileNotFoundError("No such file: '" + path + "'");
    }
    if (file.size() > MAX_PLAN_FILE_SIZE) {
        throw ValueError("File '" + path + "' is too large to be a board document");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw OSError("Cannot read file '" + path + "': " + file.errorString().toStdString());
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw OSError("Cannot read file '" + path + "': " + file.errorString().toStdString());
    }
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::parse_error& e) {
        throw ValueError("File '" + path + "' is not valid JSON: " + e.what());
    }
}

}  // namespace tarvel::core
