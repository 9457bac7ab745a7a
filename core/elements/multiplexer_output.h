#pragma once

// Where a pin is wired on the analog multiplexer: module in the chain and channel of the
// module, both counted from 1.

#include <optional>

#include "core/elements/json_convertible.h"

namespace tarvel::core {

class MultiplexerOutput {
  public:
    MultiplexerOutput(std::optional<int> channel_number = std::nullopt,
                      std::optional<int> module_number = std::nullopt);

    // Absent unless both numbers are present and neither is 0.
    static std::optional<MultiplexerOutput> create_from_json(const JsonView& object);
    Json to_json() const;

    bool operator==(const MultiplexerOutput& other) const;
    bool operator!=(const MultiplexerOutput& other) const { return !(*this == other); }

    std::optional<int> channel_number;
    std::optional<int> module_number;
};

}  // namespace tarvel::core
