#pragma once

// A JSON document parsed whole, fast, for reading large board plans straight into records.
// It refuses what it cannot read exactly as the tree reader (parse_json_text) would: invalid
// text, numbers out of range or beyond 64-bit integers, nesting deeper than MAX_JSON_DEPTH.
// The tree reader then reads the text again and gives the exact failure.

#include <cstddef>
#include <memory>
#include <string>

#include "core/elements/json_view.h"

namespace tarvel::core {

// Board documents need about 8 levels; nothing the program reads comes near this.
inline constexpr std::size_t MAX_JSON_DEPTH = 64;

class JsonDocument {
  public:
    // Bytes the parser may read past the end of the text.
    static constexpr std::size_t PADDING = 64;

    // An empty text with room for size bytes and the padding. A large one is backed by huge
    // pages where the system allows: a large plan's text would otherwise cost tens of
    // thousands of page faults, a fair part of reading it.
    static std::string text_buffer(std::size_t size);

    // The text is kept with the document, parsed or refused.
    static std::unique_ptr<JsonDocument> parse(std::string text);

    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    bool is_parsed() const;
    // The root value; only of a parsed document.
    JsonView root() const;
    const char* text_begin() const;
    const char* text_end() const;

  private:
    struct Parsed;
    explicit JsonDocument(std::unique_ptr<Parsed> parsed);

    std::unique_ptr<Parsed> parsed_;
};

}  // namespace tarvel::core
