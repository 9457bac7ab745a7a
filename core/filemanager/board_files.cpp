#include "core/filemanager/board_files.h"

#include <QDir>
#include <QFileInfo>
#include <future>
#include <optional>

#include "core/elements/board_image.h"
#include "core/errors.h"
#include "core/filemanager/board_document.h"
#include "core/filemanager/board_sources.h"
#include "core/filemanager/durable_file.h"
#include "core/filemanager/json_file.h"
#include "core/filemanager/json_schema.h"
#include "core/filemanager/plan_archive.h"
#include "core/filemanager/plan_bounds.h"
#include "core/filemanager/save_target.h"
#include "core/filemanager/work_directory.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/program_dir.h"

namespace tarvel::core {
namespace {

std::string schema_path(const char* name) {
    return runtime_path(QStringLiteral("core/doc/") + QLatin1String(name)).toStdString();
}

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool is_archive_name(const std::string& path) {
    return QString::fromStdString(path).endsWith(QLatin1String(".uzf"), Qt::CaseInsensitive);
}

struct Detected {
    Formats kind;
    std::optional<BoardDocument> document;  // the read file, for the kinds read as JSON
};

Detected detect(const std::string& path) {
    if (is_archive_name(path)) {
        return {Formats::DUZA_ARCHIVED, std::nullopt};
    }
    BoardDocument document(read_document_text(path), path);
    if (const JsonView view = document.view(); view.is_object() && view.find("version")) {
        return {Formats::DUZA, std::move(document)};
    }
    TARVEL_LOG_INFO(
        QStringLiteral("Key 'version' not found, try to convert board from Q30 format..."));
    // The older formats' schemas are validated on a tree, and the conversion works on one: it
    // is made once.
    document.become_tree();
    TARVEL_LOG_INFO(QStringLiteral("Check normal Q30 format."));
    try {
        validate_json(document.view(), schema_path("q30_elements.schema.json"));
        return {Formats::NORMAL_Q30, std::move(document)};
    } catch (const SchemaValidationError&) {
    }
    TARVEL_LOG_INFO(QStringLiteral("Check alternative Q30 format."));
    validate_json(document.view(), schema_path("q30_elements_2.schema.json"));
    return {Formats::NEW_Q30, std::move(document)};
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string file_name_of(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// A NaN or an infinity has no JSON text; written as null it would make the plan unreadable.
JsonText document_text(const Json& document) {
    try {
        return json_text(document);
    } catch (const NotFiniteNumberError&) {
        throw ValueError("Cannot save the board: it holds a value that is not a finite number");
    }
}

// A curve whose arrays were replaced after construction may break its invariant; saved, it
// would make the plan unreadable.
void check_curves(const Board& board) {
    for (const Element& element : board.elements) {
        for (const Pin& pin : element.pins) {
            for (const Measurement& measurement : pin.measurements) {
                measurement.ivc.validate();
            }
        }
    }
}

// The document's pcb_image_path, empty when it names none.
std::string named_image(const JsonView& document) {
    const auto pcb = document.is_object() ? json_optional(document, "PCB") : std::nullopt;
    const auto name =
        pcb && pcb->is_object() ? json_optional(*pcb, "pcb_image_path") : std::nullopt;
    return name && name->is_string() ? name->string() : std::string();
}

}  // namespace

Formats detect_format(const std::string& path) {
    return detect(path).kind;
}

namespace {

Board load_board(const std::string& path, bool validate_input, bool auto_convert_q30) {
    Detected detected = detect(path);
    const std::unique_ptr<FileDUZAFormat> source = make_board_source(detected.kind, path);
    BoardDocument read = detected.document ? std::move(*detected.document)
                                           : BoardDocument(source->take_document_text(path), path);
    // A board document is read as it stands; only the older formats become trees to convert.
    const bool as_read = !(auto_convert_q30 && is_q30(detected.kind));
    Json converted;
    if (!as_read) {
        converted = source->convert(read.view().to_json(), version, true);
    }
    const std::string schema = schema_path("duza.schema.json");
    if (validate_input && !(as_read && schema_surely_accepts(read.view(), schema))) {
        if (as_read) {
            // The validator's report needs a tree; the parse is freed before it is made.
            read.become_tree();
        }
        validate_json(as_read ? read.view() : JsonView(converted), schema);
    }
    const JsonView document = as_read ? read.view() : JsonView(converted);
    const std::string image_name = named_image(document);
    std::optional<QImage> own_image = source->read_own_image(image_name);
    Board board = Board::create_from_json(document, own_image.has_value(), source->document_path());
    if (own_image) {
        board.image = std::move(own_image);
    }
    // The image found by name is read only when the document names none: a stray unreadable
    // file must not block a plan that has its own image.
    if (!board.image && image_name.empty() && !source->image_path().empty() &&
        QFileInfo(QString::fromStdString(source->image_path())).isFile()) {
        board.image = read_upright_image(source->image_path());
    }
    return board;
}

}  // namespace

Board load_board_from_duza(const std::string& path, bool validate_input, bool auto_convert_q30) {
    try {
        return load_board(path, validate_input, auto_convert_q30);
    } catch (const std::bad_alloc&) {
        throw OSError("Not enough memory to read the board file '" + path + "'");
    }
}

Element test_plan_element(const Board& board) {
    return board.elements.empty() ? Element(std::vector<Pin>{}) : board.elements.front();
}

namespace {

// Where a save to path writes: the archive's name, the file it replaces and its directory.
struct SaveDestination {
    std::string archive_path;
    std::string target;
    QDir dir;
};

SaveDestination save_destination(const std::string& path) {
    const std::string archive_path = ends_with(path, ".uzf") ? path : path + ".uzf";
    const QDir dir = QFileInfo(QString::fromStdString(archive_path)).absoluteDir();
    if (!dir.exists()) {
        throw FileNotFoundError("No such directory: '" + dir.path().toStdString() + "'");
    }
    return {archive_path, save_target(archive_path).path, dir};
}

const QString SAVE_DIRECTORY_PREFIX = QStringLiteral(".tarvel-save-");

// Everything is produced beside the archive, so the final rename stays on one device.
std::unique_ptr<QTemporaryDir> make_save_directory(const QDir& dir) {
    return make_work_directory(dir.path(), SAVE_DIRECTORY_PREFIX);
}

}  // namespace

void remove_unfinished_saves(const std::string& dir) {
    remove_stale_work_directories(QString::fromStdString(dir), SAVE_DIRECTORY_PREFIX);
}

void check_board_destination(const std::string& path) {
    make_save_directory(save_destination(path).dir);
}

std::string save_board_to_duza(const std::string& path, const Board& board) {
    const auto [archive_path, target, dir] = save_destination(path);
    check_curves(board);
    check_board_records(board, archive_path);
    const auto work = make_save_directory(dir);
    const std::string document_name = file_name_of(replace_all(archive_path, ".uzf", ".json"));
    const std::string image_name = file_name_of(replace_all(archive_path, ".uzf", ".png"));

    // Document and image go from memory into the archive: no copies of them on the drive.
    Json document = board.to_json();
    const QByteArray image = board.image ? png_bytes(*board.image) : QByteArray();
    if (board.image) {
        document["PCB"]["pcb_image_path"] = image_name;
    }
    for (Json& element : document["elements"]) {
        const auto zone = element.find("bounding_zone");
        if (zone != element.end() && zone->empty()) {
            element.erase(zone);
        }
    }
    const JsonText text = document_text(document);
    std::uint64_t text_size = 0;
    for (const std::string_view piece : text.pieces()) {
        text_size += piece.size();
    }
    check_plan_sizes(text_size, static_cast<std::uint64_t>(image.size()), archive_path);
    // The tree is taken apart while the archive is written (or at the end, when no thread can
    // be started).
    const auto discarded = std::async(std::launch::async | std::launch::deferred,
                                      [tree = std::move(document)]() mutable { tree = Json(); });

    std::vector<ArchiveMember> members{{document_name, text.pieces()}};
    if (board.image) {
        members.push_back({image_name, {std::string_view(image.constData(), image.size())}});
    }
    const std::string new_archive = work->filePath(QStringLiteral("new.uzf")).toStdString();
    // A full drive is told of the plan the operator chose, not of the work file.
    write_stored_archive(new_archive, members, archive_path);
    flush_file_to_device(new_archive, archive_path);
    replace_file(new_archive, target);
    return archive_path;
}

Board& add_image_to_duza(const std::string& path, Board& board) {
    board.image = read_upright_image(path);
    return board;
}

}  // namespace tarvel::core
