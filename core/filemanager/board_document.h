#pragma once

// A board document read whole. Large plans are read straight from the parsed text into their
// records; a tree is built only for what the fast parser refuses (for the exact failure, or a
// value only the tree reads) and for conversion.

#include <memory>
#include <string>

#include "core/elements/json_document.h"
#include "core/elements/json_view.h"

namespace tarvel::core {

class BoardDocument {
  public:
    // Invalid JSON is a ValueError naming the file as shown_as.
    BoardDocument(std::string text, const std::string& shown_as);

    JsonView view() const { return parsed_ ? parsed_->root() : JsonView(tree_); }

    // The parsed text and its parse give way to a tree (for the validator's report).
    void become_tree();

  private:
    std::unique_ptr<JsonDocument> parsed_;  // null when the tree holds the document
    Json tree_;
};

}  // namespace tarvel::core
