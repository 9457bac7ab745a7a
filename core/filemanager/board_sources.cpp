#include "core/filemanager/board_sources.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/errors.h"
#include "core/filemanager/json_file.h"
#include "core/filemanager/plan_archive.h"
#include "core/filemanager/work_directory.h"
#include "core/utils/q30_conversion.h"

namespace tarvel::core {
namespace {

// The last entry of the document's directory, in listing order, named as the document
// (without ".json") plus ".png", ".jpg" or ".bmp".
std::string duza_image_candidate(const std::string& document_path) {
    const QFileInfo document(QString::fromStdString(document_path));
    const QString name = document.fileName();
    const QString stem = name.left(std::max(0, name.size() - 5));
    std::string candidate;
    QDir dir = document.dir();
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries) {
        const QString extension = entry.right(4);
        if ((extension == QLatin1String(".png") || extension == QLatin1String(".jpg") ||
             extension == QLatin1String(".bmp")) &&
            entry.size() >= 4 && entry.left(entry.size() - 4) == stem) {
            candidate = dir.filePath(entry).toStdString();
        }
    }
    return candidate;
}

std::string q30_image_candidate(const std::string& document_path) {
    const QString image = QFileInfo(QString::fromStdString(document_path))
                              .dir()
                              .filePath(QStringLiteral("image.png"));
    return QFileInfo(image).isFile() ? image.toStdString() : std::string();
}

}  // namespace

FileDUZAFormat::FileDUZAFormat(const std::string& path)
    : FileDUZAFormat(path, duza_image_candidate(path)) {}

FileDUZAFormat::FileDUZAFormat(std::string document_path, std::string image_path)
    : document_path_(std::move(document_path)), image_path_(std::move(image_path)) {}

FileDUZAFormat::~FileDUZAFormat() = default;

Json FileDUZAFormat::convert(Json document, const std::string&, bool) const {
    return document;
}

void FileDUZAFormat::check_image_name(const std::string&) const {}

std::string FileDUZAFormat::take_document_text(const std::string& shown_as) {
    return read_document_text(document_path_, shown_as);
}

FileArchivedDUZAFormat::FileArchivedDUZAFormat(const std::string& path)
    : FileArchivedDUZAFormat(extract(path)) {}

FileArchivedDUZAFormat::FileArchivedDUZAFormat(Extracted extracted)
    : FileDUZAFormat(extracted.document_path, duza_image_candidate(extracted.document_path)),
      directory_(std::move(extracted.directory)),
      document_text_(std::move(extracted.document_text)) {}

FileArchivedDUZAFormat::~FileArchivedDUZAFormat() = default;

std::string FileArchivedDUZAFormat::take_document_text(const std::string&) {
    return std::move(document_text_);
}

void FileArchivedDUZAFormat::check_image_name(const std::string& name) const {
    const QString text = QString::fromStdString(name);
    const QString inside =
        QDir::cleanPath(QFileInfo(QString::fromStdString(document_path())).dir().filePath(text));
    if (QDir::isAbsolutePath(text) || !inside.startsWith(directory_->path() + QLatin1Char('/'))) {
        throw ValueError("The board image '" + name + "' lies outside the archive");
    }
}

FileArchivedDUZAFormat::Extracted FileArchivedDUZAFormat::extract(const std::string& path) {
    auto directory = make_work_directory(QDir::tempPath(), QStringLiteral("tarvel-load-"));
    ExtractedPlan plan = extract_archive(path, directory->path().toStdString());
    if (plan.document_path.empty()) {
        throw FileNotFoundError("No board document (.json) in archive '" + path + "'");
    }
    return {std::move(directory), std::move(plan.document_path), std::move(plan.document_text)};
}

FileQ30NormalFormat::FileQ30NormalFormat(const std::string& path)
    : FileDUZAFormat(path, q30_image_candidate(path)) {}

Json FileQ30NormalFormat::convert(Json document, const std::string& version,
                                  bool force_reference) const {
    return convert_q30(document, version, force_reference);
}

Json FileQ30NewFormat::convert(Json document, const std::string& version,
                               bool force_reference) const {
    return convert_q30_2(document, version, force_reference);
}

std::unique_ptr<FileDUZAFormat> make_board_source(Formats kind, const std::string& path) {
    switch (kind) {
        case Formats::NORMAL_Q30:
            return std::make_unique<FileQ30NormalFormat>(path);
        case Formats::NEW_Q30:
            return std::make_unique<FileQ30NewFormat>(path);
        case Formats::DUZA:
            return std::make_unique<FileDUZAFormat>(path);
        case Formats::DUZA_ARCHIVED:
            return std::make_unique<FileArchivedDUZAFormat>(path);
    }
    throw ValueError("Unknown board file format");
}

}  // namespace tarvel::core
