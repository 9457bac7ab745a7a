#include "core/user_data_dir.h"

#include <QDir>
#include <QStandardPaths>

namespace tarvel::core {

QString user_data_dir() {
    // The generic location is the XDG one on Linux; the application's own location would
    // depend on the name each program gives its application object.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tarvel-k"));
}

}  // namespace tarvel::core
