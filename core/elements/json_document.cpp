#include "core/elements/json_document.h"

#include <simdjson.h>

#include <cstring>

namespace tarvel::core {

static_assert(JsonDocument::PADDING >= simdjson::SIMDJSON_PADDING);

struct JsonDocument::Parsed {
    std::string text;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
};

JsonDocument::JsonDocument(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}

JsonDocument::~JsonDocument() = default;

std::unique_ptr<JsonDocument> JsonDocument::parse(std::string text) {
    auto parsed = std::make_unique<Parsed>();
    const std::size_t size = text.size();
    text.resize(size + PADDING, '\0');
    parsed->text = std::move(text);
    if (parsed->parser.allocate(size, MAX_JSON_DEPTH) != simdjson::SUCCESS ||
        parsed->parser.parse(parsed->text.data(), size, false).get(parsed->root) !=
            simdjson::SUCCESS) {
        return nullptr;
    }
    return std::unique_ptr<JsonDocument>(new JsonDocument(std::move(parsed)));
}

JsonView JsonDocument::root() const {
    JsonView view;
    std::memcpy(view.element_, static_cast<const void*>(&parsed_->root), sizeof parsed_->root);
    return view;
}

}  // namespace tarvel::core
