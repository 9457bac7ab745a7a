#pragma once

// Data about the bare board: its name, the resolution of its photograph, a note.

#include <optional>
#include <string>

#include "core/elements/json_convertible.h"

namespace tarvel::core {

class PCBInfo {
  public:
    PCBInfo(std::optional<std::string> pcb_name = std::nullopt,
            std::optional<double> image_resolution_ppcm = std::nullopt,
            std::optional<std::string> comment = std::nullopt);

    static PCBInfo create_from_json(const JsonView& object);
    Json to_json() const;

    bool operator==(const PCBInfo& other) const;
    bool operator!=(const PCBInfo& other) const { return !(*this == other); }

    std::optional<std::string> pcb_name;  // UTF-8
    std::optional<double> image_resolution_ppcm;
    std::optional<std::string> comment;  // UTF-8
};

}  // namespace tarvel::core
