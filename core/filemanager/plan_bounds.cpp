/*
 * Compares a board's record counts and its encoded sizes with the limits for plan files, and
 * throws a ValueError through one shared helper. The record check needs only the board, while the
 * size check needs the byte sizes of the document and image.
 */
#include "core/filemanager/plan_bounds.h"

#include "core/elements/board_image.h"
#include "core/errors.h"
#include "core/filemanager/board_document.h"
#include "core/filemanager/json_file.h"

namespace tarvel::core {
namespace {

// "Cannot save the board to 'p.uzf': it holds 50001 elements, more than the 50000 a plan file
// may hold".
void refuse_above(std::uint64_t count, std::uint64_t bound, const std::string& subject,
                  const std::string& unit, const std::string& shown_as,
                  const std::string& hint = {}) {
    // A count equal to the bound passes.
    if (count > bound) {
        throw ValueError("Cannot save the board to '" + shown_as + "': " + subject + " " +
                         std::to_string(count) + " " + unit + ", more than the " +
                         std::to_string(bound) + " a plan file may hold" + hint);
    }
}

}  // namespace

void check_board_records(const Board& board, const std::string& shown_as) {
    // Totals run over the whole board: two elements of 3 pins each count as 6.
    std::uint64_t pins = 0;
    std::uint64_t measurements = 0;
    for (const Element& element : board.elements) {
        pins += element.pins.size();
        for (const Pin& pin : element.pins) {
            measurements += pin.measurements.size();
        }
    }
    // The first bound exceeded is the one reported, elements before pins before measurements.
    refuse_above(board.elements.size(), MAX_BOARD_ELEMENTS, "it holds", "elements", shown_as);
    refuse_above(pins, MAX_BOARD_PINS, "it holds", "pins", shown_as);
    refuse_above(measurements, MAX_BOARD_MEASUREMENTS, "it holds", "measurements", shown_as);
}

void check_plan_sizes(std::uint64_t document_size, std::uint64_t image_size,
                      const std::string& shown_as) {
    // The bound is 128 << 20, so 134217728 bytes pass and one more is refused.
    refuse_above(document_size, MAX_PLAN_DOCUMENT_SIZE, "its document would take", "bytes",
                 shown_as, "; fewer pins or shorter curves fit");
    refuse_above(image_size, MAX_BOARD_IMAGE_FILE_SIZE, "its image as PNG would take", "bytes",
                 shown_as);
}

}  // namespace tarvel::core
