#include "core/filemanager/board_document.h"

#include "core/filemanager/json_file.h"

namespace tarvel::core {

BoardDocument::BoardDocument(std::string text, const std::string& shown_as)
    : parsed_(JsonDocument::parse(std::move(text))) {
    if (!parsed_->is_parsed()) {
        tree_ = parse_document_text(parsed_->text_begin(), parsed_->text_end(), shown_as);
        parsed_.reset();
    }
}

void BoardDocument::become_tree() {
    if (parsed_) {
        tree_ = parsed_->root().to_json();
        parsed_.reset();
    }
}

}  // namespace tarvel::core
