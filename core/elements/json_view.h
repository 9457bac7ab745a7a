#pragma once

// A read-only view of a parsed JSON value: a value of the JSON library's tree, or an element of
// a document parsed whole by JsonDocument. The records read both through the same code, so a
// large plan is read straight into its records without building a tree first.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tarvel::core {

using Json = nlohmann::ordered_json;

enum class JsonKind {
    NULL_VALUE,
    BOOLEAN,
    INTEGER,  // a number written without fraction or exponent
    FLOAT,
    STRING,
    ARRAY,
    OBJECT,
    OTHER,  // of the tree only: binary or discarded values, which no reader makes
};

class JsonView {
  public:
    // Implicit: every record reader takes a tree where it takes a view.
    JsonView(const Json& value);  // NOLINT(google-explicit-constructor)

    JsonKind kind() const;
    bool is_null() const { return kind() == JsonKind::NULL_VALUE; }
    bool is_boolean() const { return kind() == JsonKind::BOOLEAN; }
    bool is_number() const { return kind() == JsonKind::INTEGER || kind() == JsonKind::FLOAT; }
    bool is_integer() const { return kind() == JsonKind::INTEGER; }
    bool is_string() const { return kind() == JsonKind::STRING; }
    bool is_array() const { return kind() == JsonKind::ARRAY; }
    bool is_object() const { return kind() == JsonKind::OBJECT; }

    // Items of an array, members of an object (as the tree counts them: null 0, others 1).
    std::size_t size() const;
    std::vector<JsonView> items() const;
    // The kinds of the items, as bits 1 << JsonKind.
    unsigned item_kinds() const;
    // Members in document order, a repeated key as often as it is written.
    std::vector<std::pair<std::string, JsonView>> members() const;
    // The member's value; of a repeated key the last, as the tree keeps it.
    std::optional<JsonView> find(const char* key) const;

    // The value, of the kind its is_ function said.
    double number() const;
    bool boolean() const;
    std::string string() const;
    // The integer; false when it lies beyond the signed 64-bit range.
    bool integer(std::int64_t& value) const;
    // All items as numbers; false, with numbers unspecified, when one is not a number.
    bool numbers(std::vector<double>& numbers) const;

    // The value as a tree of the JSON library.
    Json to_json() const;
    // The tree value viewed; null for a document element.
    const Json* tree() const { return tree_; }

  private:
    friend class JsonDocument;
    JsonView() = default;

    const Json* tree_ = nullptr;
    // The document element, when tree_ is null (kept opaque: the parser's header is large).
    alignas(8) unsigned char element_[16] = {};
};

// An object of the members in first-seen order; a repeated key keeps its first place and its
// last value, as the tree reader keeps it.
Json json_object_of(std::vector<std::pair<std::string, Json>> members);

}  // namespace tarvel::core
