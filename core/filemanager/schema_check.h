#pragma once

// A fast check of a document against a JSON schema, for schemas made only of the keywords board
// documents need: type, properties, required, items (one schema), minItems, maxItems, anyOf,
// $ref into the same schema, and annotations. The general validator costs far more than the
// parse on a large plan. The check only ever accepts: a document it refuses is validated again
// by the general validator, which has the last word and writes the report; a schema with any
// other keyword is not compiled at all.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/elements/json_view.h"

namespace tarvel::core {

class SchemaCheck {
  public:
    // Empty when the schema uses a keyword or form the check does not know.
    static std::optional<SchemaCheck> compile(const Json& schema);

    // True only if the general validator accepts the value too.
    bool accepts(const JsonView& value) const;

  private:
    struct Node {
        bool rejects_all = false;
        unsigned types = 0;  // bits of permitted types; none: any type
        std::vector<std::pair<std::string, std::size_t>> properties;
        std::vector<std::string> required;
        std::optional<std::size_t> items;
        std::optional<std::size_t> min_items;
        std::optional<std::size_t> max_items;
        std::vector<std::size_t> any_of;
        std::optional<std::size_t> ref;  // a reference stands alone
    };
    class Compiler;

    // A node that asks of a value only its type, which its kind answers.
    static bool is_type_only(const Node& node);
    static bool accepts_kind(const Node& node, JsonKind kind);
    bool accepts(std::size_t node, const JsonView& value, std::size_t depth) const;

    std::vector<Node> nodes_;
};

}  // namespace tarvel::core
