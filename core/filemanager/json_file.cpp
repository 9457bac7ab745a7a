#include "core/filemanager/json_file.h"

#include <QFile>
#include <QFileInfo>

#include "core/errors.h"
#include "core/json_text.h"

namespace tarvel::core {

Json read_json_file(const std::string& path, const std::string& shown_as) {
    const std::string& name = shown_as.empty() ? path : shown_as;
    QFile file(QString::fromStdString(path));
    if (!QFileInfo(file).isFile()) {
        throw FileNotFoundError("No such file: '" + path + "'");
    }
    if (file.size() > MAX_PLAN_DOCUMENT_SIZE) {
        throw ValueError("File '" + name + "' is too large to be a board document");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw OSError("Cannot read file '" + path + "': " + file.errorString().toStdString());
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw OSError("Cannot read file '" + path + "': " + file.errorString().toStdString());
    }
    return parse_json_text(text.constData(), text.constData() + text.size(),
                           "File '" + name + "' is not valid JSON");
}

}  // namespace tarvel::core
