/*
 * Supplies the document text, the image and the conversion for the kind of board file that
 * make_board_source is given. Plain files get an image candidate path at construction, and reading
 * that image is left to the caller. An archive is opened and its document text read during
 * construction, and its image is decoded on request by read_own_image. Image names in an archive
 * are resolved as paths under a temporary directory, but the bytes come from the archive.
 */
#include "core/filemanager/board_sources.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/elements/board.h"
#include "core/elements/board_image.h"
#include "core/errors.h"
#include "core/filemanager/json_file.h"
#include "core/filemanager/work_directory.h"
#include "core/utils/q30_conversion.h"

namespace tarvel::core {
namespace {

// Whether a file of that name is an image candidate of the document: named as the document
// (without ".json") plus ".png", ".jpg" or ".bmp".
bool is_image_candidate(const QString& entry, const QString& document_name) {
    // Five characters are cut whatever they are: "plan.json" gives the stem "plan", which matches
    // "plan.png" but not "plan.json.png" or "plan.PNG". A shorter document name gives an empty
    // stem.
    const QString stem = document_name.left(std::max(0, document_name.size() - 5));
    const QString extension = entry.right(4);
    return (extension == QLatin1String(".png") || extension == QLatin1String(".jpg") ||
            extension == QLatin1String(".bmp")) &&
           entry.size() >= 4 && entry.left(entry.size() - 4) == stem;
}

// The last candidate of the document's directory, in listing order.
std::string duza_image_candidate(const std::string& document_path) {
    const QFileInfo document(QString::fromStdString(document_path));
    std::string candidate;
    QDir dir = document.dir();
    // Unsorted leaves the order to the file system, so with both "plan.png" and "plan.jpg" present
    // it decides which one is last. Directories are listed too, which is why load_board checks
    // that the candidate is a file.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (is_image_candidate(entry, document.fileName())) {
            candidate = dir.filePath(entry).toStdString();
        }
    }
    return candidate;
}

// Checked to be a file here, so image_path() stays empty when there is no such image.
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

// The document is a DUZA document already, so the version and the reference flag have no effect.
Json FileDUZAFormat::convert(Json document, const std::string&, bool) const {
    return document;
}

std::optional<QImage> FileDUZAFormat::read_own_image(const std::string&) const {
    return std::nullopt;
}

std::string FileDUZAFormat::take_document_text(const std::string& shown_as) {
    return read_document_text(document_path_, shown_as);
}

// The base class needs the document path, which is known only once the archive has been opened. So
// open gathers everything first, and the private constructor shares it out between the base and
// the members.
FileArchivedDUZAFormat::FileArchivedDUZAFormat(const std::string& path)
    : FileArchivedDUZAFormat(open(path)) {}

// The empty image path keeps load_board from looking for an image file on the drive; an archive's
// image comes only through read_own_image.
FileArchivedDUZAFormat::FileArchivedDUZAFormat(Opened opened)
    : FileDUZAFormat(std::move(opened.document_path), std::string()),
      archive_(std::move(opened.archive)),
      directory_(std::move(opened.directory)),
      document_text_(std::move(opened.document_text)) {}

FileArchivedDUZAFormat::~FileArchivedDUZAFormat() = default;

FileArchivedDUZAFormat::Opened FileArchivedDUZAFormat::open(const std::string& path) {
    auto archive = std::make_unique<PlanArchive>(path);
    if (archive->document_name().empty()) {
        throw FileNotFoundError("No board document (.json) in archive '" + path + "'");
    }
    std::string text = archive->read(archive->document_name(), MAX_PLAN_DOCUMENT_SIZE);
    auto directory = make_work_directory(QDir::tempPath(), QStringLiteral("tarvel-load-"));
    // No file is created at this path. It keeps the member's own directory, so for the document
    // "a/plan.json" an image name is resolved from "a" inside the temporary directory.
    const std::string document_path =
        QDir(directory->path())
            .filePath(QString::fromStdString(archive->document_name()))
            .toStdString();
    return {std::move(archive), std::move(directory), document_path, std::move(text)};
}

// Hands over the text that open has read, without reading the archive again. Moving it out avoids
// a second copy of a large document, and is why it can be taken only once.
std::string FileArchivedDUZAFormat::take_document_text(const std::string&) {
    return std::move(document_text_);
}

// Resolves the name as a path beside the document, then makes it relative to the archive's root.
// With the document "a/plan.json", "../img/b.png" becomes the member "img/b.png", while
// "../../b.png" leaves the temporary directory and is refused.
std::string FileArchivedDUZAFormat::named_member(const std::string& named) const {
    const QString text = QString::fromStdString(named);
    const QString inside =
        QDir::cleanPath(QFileInfo(QString::fromStdString(document_path())).dir().filePath(text));
    // An absolute name is refused by itself, since filePath returns it unchanged and it could
    // point into the temporary directory. The slash in the prefix keeps a sibling such as
    // "/tmp/x12" from passing for "/tmp/x1".
    if (QDir::isAbsolutePath(text) || !inside.startsWith(directory_->path() + QLatin1Char('/'))) {
        throw ValueError("The board image '" + named + "' lies outside the archive");
    }
    const std::string member = QDir(directory_->path()).relativeFilePath(inside).toStdString();
    const std::vector<std::string> members = archive_->member_names();
    if (std::find(members.begin(), members.end(), member) == members.end()) {
        throw ImageNotFoundError("No board image file '" + member + "' in archive '" +
                                 archive_->path() + "'");
    }
    return member;
}

std::string FileArchivedDUZAFormat::candidate_member() const {
    const QFileInfo document(QString::fromStdString(archive_->document_name()));
    std::string candidate;
    for (const std::string& member : archive_->member_names()) {
        const QFileInfo entry(QString::fromStdString(member));
        // The directories must match as well: "a/plan.png" belongs to "a/plan.json", "b/plan.png"
        // does not.
        if (entry.path() == document.path() &&
            is_image_candidate(entry.fileName(), document.fileName())) {
            candidate = member;
        }
    }
    return candidate;
}

std::optional<QImage> FileArchivedDUZAFormat::read_own_image(const std::string& named) const {
    // A name in the document takes precedence, and named_member throws rather than falling back to
    // the candidate. An empty member therefore means that nothing was named and no candidate was
    // found.
    const std::string member = named.empty() ? candidate_member() : named_member(named);
    if (member.empty()) {
        return std::nullopt;
    }
    std::string content = archive_->read(member, MAX_BOARD_IMAGE_FILE_SIZE);
    // fromRawData does not copy, so content must stay alive and unchanged until the image has been
    // decoded.
    QByteArray bytes = QByteArray::fromRawData(content.data(), static_cast<int>(content.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode_upright_image(buffer, "'" + member + "' of archive '" + archive_->path() + "'");
}

FileQ30NormalFormat::FileQ30NormalFormat(const std::string& path)
    : FileDUZAFormat(path, q30_image_candidate(path)) {}

Json FileQ30NormalFormat::convert(Json document, const std::string& version,
                                  bool force_reference) const {
    return convert_q30(document, version, force_reference);
}

// Only the conversion differs from the normal format; the inherited constructor looks for the same
// image.
Json FileQ30NewFormat::convert(Json document, const std::string& version,
                               bool force_reference) const {
    return convert_q30_2(document, version, force_reference);
}

// The archive kind opens and reads its file here, so a broken archive fails in this call, while
// the plain kinds do not read their document yet. The throw after the switch catches a value
// outside the enumerators handled.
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
