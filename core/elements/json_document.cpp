/*
 * Parses a whole text with simdjson and keeps text, parser and root together behind one pointer,
 * so their addresses hold while the document lives. Views taken from root() point into that
 * storage and must not outlive it.
 */
#include "core/elements/json_document.h"

#include <simdjson.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace tarvel::core {

// The header states the padding without including simdjson; this stops the build if the parser
// needs more.
static_assert(JsonDocument::PADDING >= simdjson::SIMDJSON_PADDING);

struct JsonDocument::Parsed {
    std::string text;  // padded
    std::size_t size = 0;
    bool is_parsed = false;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
};

std::string JsonDocument::text_buffer(std::size_t size) {
    std::string text;
    text.reserve(size + PADDING);
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    // Rounds inwards to whole huge pages: a buffer from 5 MiB to 9 MiB gives 6 to 8 MiB, one page.
    // Small buffers give none.
    const std::uintptr_t first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = (begin + size) & ~(HUGE_PAGE - 1);
    if (first < last) {
        // Only advice: where huge pages are not to be had, the text lies in small ones.
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    return text;
}

JsonDocument::JsonDocument(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}

JsonDocument::~JsonDocument() = default;

std::unique_ptr<JsonDocument> JsonDocument::parse(std::string text) {
    auto parsed = std::make_unique<Parsed>();
    parsed->size = text.size();
    // The true size is noted first, as the padding is no part of the text. A string from
    // text_buffer already has this room and is not reallocated.
    text.resize(parsed->size + PADDING, '\0');
    parsed->text = std::move(text);
    // allocate sets the depth limit before parsing; the false tells the parser the padding is
    // there, so it makes no copy.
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
    // tree_ stays null, which marks the view as a document element.
    std::memcpy(view.element_, static_cast<const void*>(&parsed_->root), sizeof parsed_->root);
    return view;
}

}  // namespace tarvel::core
