#pragma once

// A test plan: the board's components, its photograph and board information, with the JSON
// object of the DUZA board format.

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "core/elements/element.h"
#include "core/elements/json_convertible.h"
#include "core/elements/pcb_info.h"
#include "core/errors.h"

namespace tarvel::core {

// The board format version, written into every board object and compared on reading.
inline constexpr char version[] = "1.1.2";

TARVEL_DERIVED_ERROR(ImageNotFoundError, FileNotFoundError);

class Board {
  public:
    Board(std::vector<Element> elements = {}, std::optional<QImage> image = std::nullopt,
          std::optional<PCBInfo> pcb = std::nullopt);

    // board_path is the JSON file that held the object; a relative "pcb_image_path" is
    // resolved beside it. A named image that is missing is an ImageNotFoundError unless
    // ignore_absent_image is set.
    static Board create_from_json(const JsonView& object, bool ignore_absent_image = false,
                                  const std::optional<std::string>& board_path = std::nullopt);
    // With save_image_if_needed_to, the image is written there and named in "PCB" relative to
    // the directory of board_path.
    Json to_json(const std::optional<std::string>& save_image_if_needed_to = std::nullopt,
                 const std::optional<std::string>& board_path = std::nullopt) const;

    bool operator==(const Board& other) const;
    bool operator!=(const Board& other) const { return !(*this == other); }

    std::vector<Element> elements;
    std::optional<QImage> image;
    std::optional<PCBInfo> pcb;
};

}  // namespace tarvel::core
