/*
 * Chooses where the program keeps its own files: its own directory when that is writable,
 * otherwise a "tarvel-k" folder under the user's generic data location, created on demand.
 */
#include "core/filemanager/user_data_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/program_dir.h"

namespace tarvel::core {

std::optional<QString> user_data_dir() {
    if (QFileInfo(program_dir()).isWritable()) {
        return std::nullopt;
    }
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/tarvel-k");
    QDir().mkpath(dir);
    return dir;
}

QString own_files_dir() {
    return user_data_dir().value_or(program_dir());
}

}  // namespace tarvel::core
