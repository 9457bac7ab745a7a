/*
 * Converts a board between its JSON object and memory, with the photograph kept in a separate
 * image file that the object names. Reading checks the version, then builds the board information,
 * the elements and finally the image; writing stores the image first, so that its name can go into
 * the "PCB" object. Names are resolved and written relative to the directory of the board file
 * when its path is given.
 */
#include "core/elements/board.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include "core/elements/board_image.h"

namespace tarvel::core {
namespace {

// Warnings of the record library reach standard error as bare text.
Q_LOGGING_CATEGORY(records_log, "tarvel.records")

void check_version(const JsonView& object) {
    // A differing version is only logged and reading goes on. A version that is not a string is
    // compared by its JSON text instead of being rejected.
    const JsonView value = json_required(object, "version");
    const std::string file_version = value.is_string() ? value.string() : value.to_json().dump();
    if (file_version != version) {
        qCWarning(records_log).noquote()
            << QString::fromStdString(std::string("Module version ") + version +
                                      " does not match version of file " + file_version);
    }
}

// A relative path is taken from the current directory, so "board.json" gives the working directory
// itself.
std::string directory_of(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

}  // namespace

Board::Board(std::vector<Element> elements_, std::optional<QImage> image_,
             std::optional<PCBInfo> pcb_)
    : elements(std::move(elements_)), image(std::move(image_)), pcb(std::move(pcb_)) {}

Board Board::create_from_json(const JsonView& object, bool ignore_absent_image,
                              const std::optional<std::string>& board_path) {
    check_version(object);
    // Stands in for an absent "PCB" object. It is static so that it outlives the view, which is
    // read again below for the image path.
    static const Json empty = Json::object();
    const JsonView pcb_object = json_optional(object, "PCB").value_or(JsonView(empty));
    Board board({}, std::nullopt, PCBInfo::create_from_json(pcb_object));

    const JsonView element_objects = json_required(object, "elements");
    if (!element_objects.is_array()) {
        throw TypeError("Value of 'elements' should be an array");
    }
    board.elements.reserve(element_objects.size());
    for (const JsonView& element : element_objects.items()) {
        board.elements.push_back(Element::create_from_json(element));
    }

    const auto image_value = json_optional(pcb_object, "pcb_image_path");
    const std::string image_name =
        image_value ? json_string(*image_value, "pcb_image_path") : std::string();
    if (!image_name.empty()) {
        QString image_path = QString::fromStdString(image_name);
        if (board_path) {
            // For a board file /plans/board.json, "photo.png" becomes /plans/photo.png, while an
            // absolute name is kept unchanged. Without board_path, a relative name is looked up
            // from the current directory.
            image_path = QDir(QString::fromStdString(directory_of(*board_path)))
                             .filePath(QString::fromStdString(image_name));
        }
        // A directory of that name counts as absent. ignore_absent_image forgives absence alone: a
        // file that exists but cannot be decoded still throws.
        if (QFileInfo(image_path).isFile()) {
            board.image = read_upright_image(image_path.toStdString());
        } else if (!ignore_absent_image) {
            throw ImageNotFoundError("No board image file '" + image_path.toStdString() + "'");
        }
    }
    return board;
}

Json Board::to_json(const std::optional<std::string>& save_image_if_needed_to,
                    const std::optional<std::string>& board_path) const {
    Json pcb_object = pcb ? pcb->to_json() : Json::object();
    if (save_image_if_needed_to && image) {
        // Written before the object is built, so a failed write throws and no object naming that
        // file is returned.
        write_image(*image, *save_image_if_needed_to);
        std::string image_name = *save_image_if_needed_to;
        if (board_path) {
            const QString absolute =
                QFileInfo(QString::fromStdString(*save_image_if_needed_to)).absoluteFilePath();
            // With /plans/board.json and an image at /plans/img/a.png, the stored name is
            // "img/a.png", which create_from_json resolves to the same file even after the whole
            // folder has moved.
            image_name = QDir(QString::fromStdString(directory_of(*board_path)))
                             .relativeFilePath(absolute)
                             .toStdString();
        }
        pcb_object["pcb_image_path"] = image_name;
    }
    Json object = json_object_for(3);
    Json element_objects = Json::array();
    for (const Element& element : elements) {
        element_objects.push_back(element.to_json());
    }
    object["elements"] = std::move(element_objects);
    object["version"] = version;
    // An empty object is left out, and reading treats a missing "PCB" like an empty one. A board
    // without board information therefore comes back with a PCBInfo built from an empty object,
    // not with an absent one.
    if (!pcb_object.empty()) {
        object["PCB"] = std::move(pcb_object);
    }
    return object;
}

bool Board::operator==(const Board& other) const {
    return elements == other.elements && image == other.image && pcb == other.pcb;
}

}  // namespace tarvel::core
