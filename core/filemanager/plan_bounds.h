#pragma once

// The bounds of reading, checked again by saving: a plan the program writes is one it opens
// again. A board beyond them is refused before anything is written.

#include <cstdint>
#include <string>

#include "core/elements/board.h"

namespace tarvel::core {

// A ValueError naming the plan as shown_as when the board holds more elements, pins or
// measurements than a board document may (board_document.h).
void check_board_records(const Board& board, const std::string& shown_as);

// A ValueError naming the plan when its document text is larger than MAX_PLAN_DOCUMENT_SIZE or
// its image file larger than MAX_BOARD_IMAGE_FILE_SIZE.
void check_plan_sizes(std::uint64_t document_size, std::uint64_t image_size,
                      const std::string& shown_as);

}  // namespace tarvel::core
