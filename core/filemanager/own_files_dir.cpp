/*
 * Picks the directory for the program's own files by testing, at each call, whether the program
 * directory is writable.
 */
#include "core/filemanager/own_files_dir.h"

#include <QDir>
#include <QFileInfo>

#include "core/program_dir.h"
#include "core/user_data_dir.h"

namespace tarvel::core {

std::optional<QString> own_files_data_dir() {
    if (QFileInfo(program_dir()).isWritable()) {
        return std::nullopt;
    }
    const QString dir = user_data_dir();
    // An existing directory is left as it is.
    QDir().mkpath(dir);
    return dir;
}

QString own_files_dir() {
    return own_files_data_dir().value_or(program_dir());
}

}  // namespace tarvel::core
