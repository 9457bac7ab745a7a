#include "core/elements/json_document.h"

#include <simdjson.h>

#include <cstring>

namespace tarvel::core {

static_assert(JsonDocument::PADDING >= simdjson::SIMDJSON_PADDING);

struct JsonDocument::Parsed {
    std::string text;  // padded
    std::size_t size = 0;
    bool is_parsed = false;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
};

JsonDocument::JsonDocument(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}

JsonDocument::~JsonDocument() = default;

std::unique_ptr<JsonDocument> JsonDocument::parse(std::string text) {
    auto parsed = std::make_unique<Parsed>();
    parsed->size = text.size();
    text.resize(parsed->size + PADDING, '\0');
    parsed->text = std::move(text);
    parsed->is_parsed =
        parsed->parser.allocate(parsed->size, MAX_JSON_DEPTH) == simdjson::SUCCESS &&
        parsed->parser.parse(parsed->text.data(), parsed->size, false).get(parsed->root) ==
            simdjson::SUCCESS;
    return std::unique_ptr<JsonDocument>(new JsonDocument(std::move(parsed)));
}

bool JsonDocument::is_parsed() const {
    return parsed_->is_parsed;
}

const char* JsonDocument::text_begin() const {
    return parsed_->text.data();
}

const char* JsonDocument::text_end() const {
    return parsed_->text.data() + parsed_->size;
}

JsonView JsonDocument::root() const {
    JsonView view;
    std::memcpy(view.element_, static_cast<const void*>(&parsed_->root), sizeof parsed_->root);
    return view;
}

}  // namespace tarvel::core
