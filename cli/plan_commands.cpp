// tarvel-cli plan info, validate and convert: board files through the program's own reading
// and writing.

#include <memory>

#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "core/filemanager/board_document.h"
#include "core/filemanager/board_files.h"
#include "core/filemanager/board_sources.h"

namespace tarvel::cli {
namespace {

// The switch has no default, so a compiler can warn when a format is added without a name;
// "unknown" is for a value outside the cases.
const char* format_name(core::Formats kind) {
    switch (kind) {
        case core::Formats::NORMAL_Q30:
            return "NORMAL_Q30";
        case core::Formats::NEW_Q30:
            return "NEW_Q30";
        case core::Formats::DUZA:
            return "DUZA";
        case core::Formats::DUZA_ARCHIVED:
            return "DUZA_ARCHIVED";
    }
    return "unknown";
}

// The version of the document as the board reading sees it: the file's own, or, for an older
// document (which has none: that is how it is told apart), the one its conversion gives it.
core::Json document_version(core::Formats kind, const std::string& path) {
    // For the Q30 kinds the file is not opened here; the answer is the constant core::version.
    if (core::is_q30(kind)) {
        return core::Json(core::version);
    }
    const std::unique_ptr<core::FileDUZAFormat> source = core::make_board_source(kind, path);
    // Read without a tree of the whole plan.
    const core::BoardDocument document(source->take_document_text(path), path);
    // A document without a version gives JSON null, not an error.
    const auto version = core::json_optional(document.view(), "version");
    return version ? version->to_json() : core::Json(nullptr);
}

// Goes to the file in separate calls: the format is detected, the board is loaded, and
// document_version finds the version. Pins form one flat list, so each entry carries zero-based
// indexes: elements with 2 and 1 pins give (0, 0), (0, 1) and (1, 0), and a pin_count of 3.
core::Json summary(const std::string& path) {
    const core::Formats kind = core::detect_format(path);
    const core::Board board = core::load_board_from_duza(path);
    core::Json pins = core::Json::array();
    for (std::size_t e = 0; e < board.elements.size(); ++e) {
        const core::Element& element = board.elements[e];
        for (std::size_t p = 0; p < element.pins.size(); ++p) {
            const core::Pin& pin = element.pins[p];
            core::Json entry{{"element", e}, {"pin", p}, {"x", pin.x}, {"y", pin.y}};
            core::json_set_optional(entry, "comment", pin.comment);
            // Only the settings are listed, not the curve, and a pin without a reference
            // measurement gets no such key.
            if (const std::optional<core::Measurement> reference =
                    pin.get_reference_measurement()) {
                entry["reference_settings"] = reference->settings.to_json();
            }
            // A missing key stands for zero samples.
            if (!pin.learnt_samples.empty()) {
                entry["learnt_samples"] = pin.learnt_samples.size();
            }
            pins.push_back(core::JsonConvertible::remove_unused(entry));
        }
    }
    core::Json result{{"format", format_name(kind)},
                      {"version", document_version(kind, path)},
                      {"element_count", board.elements.size()},
                      {"pin_count", pins.size()},
                      {"pins", pins},
                      {"has_image", board.image.has_value()}};
    // Without an image there is no image_size key, and board.image must not be dereferenced.
    if (board.image) {
        result["image_size"] = {{"width", board.image->width()}, {"height", board.image->height()}};
    }
    return core::JsonConvertible::remove_unused(result);
}

// Shared by info and validate, which take a single FILE; convert has two positionals and builds
// its own parser.
CommandParser file_parser(const QString& name, const QString& description) {
    CommandParser parser(QStringLiteral("tarvel-cli plan ") + name, description);
    parser.add_positional(QStringLiteral("FILE"),
                          QStringLiteral("board file: .uzf archive, DUZA JSON or a Q30 document"));
    return parser;
}

}  // namespace

// The summary is complete before print_result is called, so a file that does not load leaves
// standard output empty.
int run_plan_info(const QStringList& arguments) {
    const CommandParser parser =
        file_parser(QStringLiteral("info"),
                    QStringLiteral("Loads a board file and prints a JSON summary: its format, "
                                   "version, the numbers of elements and pins, per pin its "
                                   "position, comment, the settings of its reference "
                                   "measurement and the number of its learnt samples (curves "
                                   "of good boards), and the size of the board image."));
    const ParsedCommand command = parser.parse(arguments);
    // positionals[0] is the FILE that file_parser declared. It is indexed without a check, so
    // parse has to refuse a command line that lacks it.
    print_result(
        QString::fromStdString(summary(command.positionals[0].toStdString()).dump(1, ' ')) +
        QLatin1Char('\n'));
    return 0;
}

int run_plan_validate(const QStringList& arguments) {
    const CommandParser parser = file_parser(
        QStringLiteral("validate"),
        QStringLiteral("Loads and validates a board file. Exit status 0 when it is valid, 1 with "
                       "the reason otherwise; nothing is printed on success."));
    const ParsedCommand command = parser.parse(arguments);
    // Loading is the whole check: the board is thrown away, and an invalid file shows as an
    // exception, which skips the return of 0.
    core::load_board_from_duza(command.positionals[0].toStdString());
    return 0;
}

int run_plan_convert(const QStringList& arguments) {
    CommandParser parser(QStringLiteral("tarvel-cli plan convert"),
                         QStringLiteral("Writes a readable board file as a .uzf archive (older "
                                        "Q30 documents are converted on the way) and prints the "
                                        "path written (\".uzf\" is appended when missing)."));
    // The order of these two declarations gives the indexes used below: IN is 0 and OUT is 1.
    parser.add_positional(QStringLiteral("IN"),
                          QStringLiteral("board file: .uzf archive, DUZA JSON or a Q30 document"));
    parser.add_positional(QStringLiteral("OUT"), QStringLiteral("path of the .uzf archive"));
    const ParsedCommand command = parser.parse(arguments);
    // The board is loaded before the save begins, so an IN that does not load leaves OUT
    // untouched.
    const core::Board board = core::load_board_from_duza(command.positionals[0].toStdString());
    const std::string written =
        core::save_board_to_duza(command.positionals[1].toStdString(), board);
    // Prints the path that saving returned, not the OUT argument, because the two can differ:
    // "board" is written as "board.uzf".
    print_result(QString::fromStdString(written) + QLatin1Char('\n'));
    return 0;
}

}  // namespace tarvel::cli
