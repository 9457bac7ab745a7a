// The plot's files: CSV export of its curves, screenshots of its owner, and the default
// directory both start in.

#include "viewer/ivc_viewer.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include "appcore/curves_csv.h"
#include "core/errors.h"

namespace tarvel::viewer {

namespace {

// On Windows the empty option set keeps the platform's own dialog; elsewhere the flag makes Qt
// show its own widget dialog.
QFileDialog::Options dialog_options() {
#ifdef Q_OS_WIN
    return {};
#else
    return QFileDialog::DontUseNativeDialog;
#endif
}

// A name typed without an image extension ("typed", "pin_1.5", "board.v2") names no image
// format: it is saved as PNG, as the export appends ".csv".
QString with_image_suffix(const QString& file_name) {
    // suffix() takes what follows the last dot, and lower-casing lets "shot.PNG" match the format
    // list. "pin_1.5" yields "5", which is no format, so it becomes "pin_1.5.png"; "board." has an
    // empty suffix and becomes "board.png" without a second dot.
    const QByteArray suffix = QFileInfo(file_name).suffix().toLower().toLatin1();
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix)) {
        return file_name;
    }
    return file_name +
           (file_name.endsWith(QLatin1Char('.')) ? QStringLiteral("png") : QStringLiteral(".png"));
}

}  // namespace

void IvcViewer::set_path_to_directory(const QString& dir_path) {
    // A path that is not an existing directory is ignored and the previous default stays. No
    // default_path_changed is emitted here, unlike in set_default_directory_of().
    if (QFileInfo(dir_path).isDir()) {
        default_directory_ = dir_path;
    }
}

void IvcViewer::export_ivc(bool ask_where_to_export) {
    QString file_name = default_file_path(QStringLiteral("ivc"), QStringLiteral(".csv"));
    if (ask_where_to_export) {
        file_name = QFileDialog::getSaveFileName(this, menu_item_label(EXPORT_IVC), file_name,
                                                 QStringLiteral("CSV files (*.csv)"), nullptr,
                                                 dialog_options());
        // An empty name means the dialog was cancelled, so nothing is written and the default
        // directory keeps its value.
        if (file_name.isEmpty()) {
            return;
        }
    }
    export_ivc_to_file(file_name);
}

// Writes without asking. The directory of the path becomes the default before the write starts, so
// it changes even when the write then throws.
void IvcViewer::export_ivc_to_file(const QString& file_name) {
    const QString path = file_name.endsWith(QLatin1String(".csv")) ? file_name : file_name + ".csv";
    set_default_directory_of(path);
    std::vector<appcore::CsvCurve> parts;
    for (const auto& curve : curves_) {
        if (curve->get_curve()) {
            const Curve& points = *curve->get_curve();
            // The arrays are passed by address, so the curves must keep their records until
            // curves_csv() has returned. They are the record's own values, not the scaled, closed
            // loop that is drawn.
            parts.push_back({curve->curve_title(), &points.voltages, &points.currents});
        }
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(appcore::curves_csv(parts, x_unit_, y_unit_).toUtf8()) < 0 || !file.commit()) {
        throw OSError("Cannot write file " + path.toStdString() + ": " +
                      file.errorString().toStdString());
    }
}

void IvcViewer::save_screenshot() {
    if (!owner_) {
        return;
    }
    const QString file_name = QFileDialog::getSaveFileName(
        this, menu_item_label(SAVE_SCREENSHOT),
        default_file_path(QStringLiteral("image"), QStringLiteral(".png")),
        QStringLiteral("Images (*.png)"), nullptr, dialog_options());
    if (file_name.isEmpty()) {
        return;
    }
    save_screenshot_to_file(file_name);
}

void IvcViewer::save_screenshot_to_file(const QString& file_name) {
    if (!owner_) {
        return;
    }
    const QString path = with_image_suffix(file_name);
    set_default_directory_of(path);
    // No format is passed, so save() picks it from the file suffix; with_image_suffix() must
    // therefore run first.
    if (!owner_->grab().save(path)) {
        throw OSError("Cannot save image " + path.toStdString());
    }
}

QString IvcViewer::default_file_path(const QString& base_name, const QString& extension) const {
    if (!QDir().mkpath(default_directory_)) {
        throw OSError("Cannot create directory " + default_directory_.toStdString());
    }
    // The time uses hyphens because a colon is not allowed in Windows file names.
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    return QDir(default_directory_).filePath(base_name + '_' + stamp + extension);
}

void IvcViewer::set_default_directory_of(const QString& file_name) {
    default_directory_ = QFileInfo(file_name).absolutePath();
    Q_EMIT default_path_changed(default_directory_);
}

}  // namespace tarvel::viewer
