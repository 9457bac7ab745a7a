/*
 * Writes a report to standard output, straight into the target, or through a QSaveFile that
 * replaces the target on commit; save_target decides between the last two. Failures to open, write
 * or commit a file throw an OSError with the path as the caller gave it, not the resolved one.
 */
#include "cli/output_file.h"

#include <QFile>
#include <QSaveFile>

#include "cli/console.h"
#include "core/errors.h"
#include "core/filemanager/save_target.h"

namespace tarvel::cli {
namespace {

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw OSError(QStringLiteral("Cannot write '%1': %2").arg(path, reason).toStdString());
}

template <typename File>
void write_whole(File& file, const QString& path, const QByteArray& content) {
    // The flush brings out a late write error here, before the file is committed or closed.
    if (file.write(content) != content.size() || !file.flush()) {
        fail(path, file.errorString());
    }
}

}  // namespace

void write_output_file(const QString& path, const QByteArray& content) {
    if (path == STANDARD_STREAM) {
        print_result(QString::fromUtf8(content));
        return;
    }
    const core::SaveTarget target =
        core::save_target(path.toStdString(), core::SpecialFiles::WRITE_IN_PLACE);
    const QString target_path = QString::fromStdString(target.path);
    if (target.in_place) {
        QFile file(target_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            fail(path, file.errorString());
        }
        write_whole(file, path, content);
        return;
    }
    QSaveFile file(target_path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(path, file.errorString());
    }
    // A throw here skips commit, and QSaveFile's destructor then discards the temporary file,
    // leaving the old target as it was.
    write_whole(file, path, content);
    if (!file.commit()) {
        fail(path, file.errorString());
    }
}

}  // namespace tarvel::cli
