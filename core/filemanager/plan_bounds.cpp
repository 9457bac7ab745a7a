#include "core/filemanager/plan_bounds.h"

#include "core/elements/board_image.h"
#include "core/errors.h"
#include "core/filemanager/board_document.h"
#include "core/filemanager/json_file.h"

namespace tarvel::core {
namespace {

void refuse_above(std::uint64_t count, std::uint64_t bound, const char* what,
                  const std::string& shown_as) {
    if (count > bound) {
        throw ValueError("Cannot save the board to '" + shown_as + "': it holds " +
                         std::to_string(count) + " " + what + ", more than the " +
                         std::to_string(bound) + " a plan file may hold");
    }
}

}  // namespace

void check_board_records(const Board& board, const std::string& shown_as) {
    std::uint64_t pins = 0;
    std::uint64_t measurements = 0;
    for (const Element& element : board.elements) {
        pins += element.pins.size();
        for (const Pin& pin : element.pins) {
            measurements += pin.measurements.size();
        }
    }
    refuse_above(board.elements.size(), MAX_BOARD_ELEMENTS, "elements", shown_as);
    refuse_above(pins, MAX_BOARD_PINS, "pins", shown_as);
    refuse_above(measurements, MAX_BOARD_MEASUREMENTS, "measurements", shown_as);
}

void check_plan_sizes(std::uint64_t document_size, std::uint64_t image_size,
                      const std::string& shown_as) {
    refuse_above(document_size, MAX_PLAN_DOCUMENT_SIZE,
                 "bytes of document (fewer pins or shorter curves fit)", shown_as);
    refuse_above(image_size, MAX_BOARD_IMAGE_FILE_SIZE, "bytes of board image as PNG", shown_as);
}

}  // namespace tarvel::core
