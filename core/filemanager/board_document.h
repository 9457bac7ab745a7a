#pragma once

// A board document read whole. Large plans are read straight from the parsed text into their
// records; a tree is built only for what the fast parser refuses (for the exact failure, or a
// value only the tree reads) and for conversion.

#include <cstddef>
#include <memory>
#include <string>

#include "core/elements/json_document.h"
#include "core/elements/json_view.h"

namespace tarvel::core {

// The most records a board document may hold. The size bound alone does not bound memory: a
// record of a few bytes of text costs hundreds once read, and more on the way to a validator's
// report (10 million empty elements fit in 120 MB and took 3 GB). Real boards stay far below:
// a board has some thousands of components and ten thousand or so pins, and a 10000-pin plan
// with a reference and a test curve on every pin holds 20000 measurements (the size bound holds
// about 28000 curves of 100 points).
inline constexpr std::size_t MAX_BOARD_ELEMENTS = 50'000;
inline constexpr std::size_t MAX_BOARD_PINS = 200'000;
inline constexpr std::size_t MAX_BOARD_MEASUREMENTS = 400'000;

class BoardDocument {
  public:
    // Invalid JSON, and more elements, pins ("pins" of the elements) or measurements
    // ("iv_curves" and "learnt_samples" of the pins) than the bounds above, are a ValueError naming
    // the file as shown_as. The records are counted before any tree is built or any schema is
    // checked.
    BoardDocument(std::string text, const std::string& shown_as);

    JsonView view() const { return parsed_ ? parsed_->root() : JsonView(tree_); }

    // The parsed text and its parse give way to a tree (for the validator's report).
    void become_tree();

  private:
    std::unique_ptr<JsonDocument> parsed_;  // null when the tree holds the document
    Json tree_;
};

}  // namespace tarvel::core
