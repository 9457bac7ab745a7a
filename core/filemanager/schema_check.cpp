/*
 * Turns a JSON schema into a flat vector of nodes that name each other by index, then walks a
 * value through those nodes. Compiling starts at the schema's root, which therefore gets index 0,
 * the node where the walk begins. Each place in the schema is compiled once, so references, even
 * circular ones, become plain indices. One keyword or form that is not understood fails the whole
 * compilation, so no half-filled node reaches the walk. Once compiled, the nodes are only read and
 * the schema itself is no longer needed.
 */
#include "core/filemanager/schema_check.h"

#include <map>
#include <set>

namespace tarvel::core {
namespace {

// Single bits, so that a node can hold a set of permitted types in one unsigned. The value with no
// bit set stays free to mean that the schema names no type.
enum TypeBit : unsigned {
    NULL_TYPE = 1u << 0,
    BOOLEAN = 1u << 1,
    OBJECT = 1u << 2,
    ARRAY = 1u << 3,
    NUMBER = 1u << 4,
    INTEGER = 1u << 5,
    STRING = 1u << 6,
};

std::optional<unsigned> type_bit(const Json& name) {
    static const std::map<std::string, unsigned> bits = {
        {"null", NULL_TYPE}, {"boolean", BOOLEAN}, {"object", OBJECT}, {"array", ARRAY},
        {"number", NUMBER},  {"integer", INTEGER}, {"string", STRING}};
    if (!name.is_string()) {
        return std::nullopt;
    }
    const auto found = bits.find(name.get<std::string>());
    return found == bits.end() ? std::nullopt : std::optional<unsigned>(found->second);
}

// The type bits a value of the kind has: an integer is a number too.
unsigned type_bits(JsonKind kind) {
    // A node that permits "number" (16) takes an integer, whose bits are 32 | 16, while one that
    // permits only "integer" (32) refuses a float, whose bits are 16. OTHER has no bit and passes
    // only where the types are not limited.
    switch (kind) {
        case JsonKind::NULL_VALUE:
            return NULL_TYPE;
        case JsonKind::BOOLEAN:
            return BOOLEAN;
        case JsonKind::INTEGER:
            return INTEGER | NUMBER;
        case JsonKind::FLOAT:
            return NUMBER;
        case JsonKind::STRING:
            return STRING;
        case JsonKind::ARRAY:
            return ARRAY;
        case JsonKind::OBJECT:
            return OBJECT;
        case JsonKind::OTHER:
            break;
    }
    return 0;
}

std::optional<std::size_t> count_of(const Json& value) {
    // The JSON library keeps a parsed non-negative whole number as unsigned, so -1, 2.5 and 2.0
    // all yield nothing and the schema is not compiled.
    if (!value.is_number_unsigned()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(value.get<std::uint64_t>());
}

// Keywords that say nothing about what is valid.
const std::set<std::string> ANNOTATIONS = {"$schema",  "title",   "description", "definitions",
                                           "$comment", "default", "examples"};

// A reference value within the same schema, "#" or "#/a/b", as a JSON pointer.
std::optional<Json::json_pointer> local_pointer(const Json& reference) {
    if (!reference.is_string()) {
        return std::nullopt;
    }
    const std::string text = reference.get<std::string>();
    // Percent escapes are not decoded here; taken literally, they would name a different place in
    // the schema.
    if (text.empty() || text[0] != '#' || text.find('%') != std::string::npos) {
        return std::nullopt;
    }
    try {
        // Without its "#" the text must be empty, for the whole schema, or start with "/". For
        // anything else, such as "#name", the constructor throws.
        return Json::json_pointer(text.substr(1));
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Reference hops without descending into the value: beyond this the schema loops.
constexpr std::size_t MAX_REFERENCE_HOPS = 64;

}  // namespace

// Fills the node vector by depth-first recursion: node_at makes a node, fill reads its schema, and
// keyword_into comes back to node_at for nested schemas. A failure at any depth is passed up to
// compile. Since node_at can grow the vector and move its elements, the methods carry an index and
// look the node up again for each write; a reference held across the call would dangle.
class SchemaCheck::Compiler {
  public:
    Compiler(const Json& root, std::vector<Node>& nodes) : root_(root), nodes_(nodes) {}

    // The node of the schema at the pointer; empty when it cannot be checked.
    std::optional<std::size_t> node_at(const Json::json_pointer& pointer) {
        // The text form escapes a "/" inside a name as "~1", so a property called "a/b" and a
        // property b nested in a get different keys.
        const std::string key = pointer.to_string();
        if (const auto found = compiled_.find(key); found != compiled_.end()) {
            return found->second;
        }
        if (!root_.contains(pointer)) {
            return std::nullopt;
        }
        const std::size_t index = nodes_.size();
        nodes_.emplace_back();
        compiled_[key] = index;  // before its parts, so that a cycle ends here
        if (!fill(index, root_.at(pointer), pointer)) {
            return std::nullopt;
        }
        return index;
    }

  private:
    bool fill(std::size_t index, const Json& schema, const Json::json_pointer& at) {
        if (schema.is_boolean()) {
            // The schema true leaves the node as created, with no limits at all.
            nodes_[index].rejects_all = !schema.get<bool>();
            return true;
        }
        if (!schema.is_object()) {
            return false;
        }
        // accepts follows a reference before it looks at any other field of the node, so a keyword
        // with a meaning beside $ref would be lost. Only annotations may stand there.
        if (schema.contains("$ref")) {
            for (const auto& [keyword, value] : schema.items()) {
                if (keyword != "$ref" && ANNOTATIONS.count(keyword) == 0) {
                    return false;
                }
            }
            const auto pointer = local_pointer(schema["$ref"]);
            const auto target = pointer ? node_at(*pointer) : std::nullopt;
            nodes_[index].ref = target;
            return target.has_value();
        }
        for (const auto& [keyword, value] : schema.items()) {
            if (ANNOTATIONS.count(keyword) == 0 && !keyword_into(index, keyword, value, at)) {
                return false;
            }
        }
        return true;
    }

    bool keyword_into(std::size_t index, const std::string& keyword, const Json& value,
                      const Json::json_pointer& at) {
        if (keyword == "type") {
            return types_into(index, value);
        }
        if (keyword == "required") {
            if (!value.is_array()) {
                return false;
            }
            for (const Json& name : value) {
                if (!name.is_string()) {
                    return false;
                }
                nodes_[index].required.push_back(name.get<std::string>());
            }
            return true;
        }
        if (keyword == "minItems" || keyword == "maxItems") {
            const auto count = count_of(value);
            (keyword == "minItems" ? nodes_[index].min_items : nodes_[index].max_items) = count;
            return count.has_value();
        }
        if (keyword == "items") {
            // An array here gives one schema per position, which a node with its single items
            // index cannot express.
            const auto node = value.is_array() ? std::nullopt : node_at(at / "items");
            nodes_[index].items = node;
            return node.has_value();
        }
        if (keyword == "properties") {
            if (!value.is_object()) {
                return false;
            }
            for (const auto& [name, property] : value.items()) {
                const auto node = node_at(at / "properties" / name);
                if (!node) {
                    return false;
                }
                nodes_[index].properties.emplace_back(name, *node);
            }
            return true;
        }
        if (keyword == "anyOf") {
            // An empty any_of in a node means that there are no alternatives to satisfy, so an
            // empty list in the schema must not get that far.
            if (!value.is_array() || value.empty()) {
                return false;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                const auto node = node_at(at / "anyOf" / i);
                if (!node) {
                    return false;
                }
                nodes_[index].any_of.push_back(*node);
            }
            return true;
        }
        return false;
    }

    bool types_into(std::size_t index, const Json& value) {
        const auto one = [&](const Json& name) {
            const auto bit = type_bit(name);
            // The bits add up over a list of names: ["number", "null"] gives 16 | 1 = 17. An
            // unknown name adds nothing and makes the compilation fail.
            nodes_[index].types |= bit.value_or(0);
            return bit.has_value();
        };
        if (!value.is_array()) {
            return one(value);
        }
        // No names would leave types at 0, which stands for any type, the opposite of an empty
        // list of permitted ones.
        if (value.empty()) {
            return false;
        }
        for (const Json& name : value) {
            if (!one(name)) {
                return false;
            }
        }
        return true;
    }

    const Json& root_;
    std::vector<Node>& nodes_;
    // Node index by pointer text. An entry is present while its node is still being filled, and it
    // stays there after a failure, which ends the whole compilation anyway.
    std::map<std::string, std::size_t> compiled_;
};

std::optional<SchemaCheck> SchemaCheck::compile(const Json& schema) {
    SchemaCheck check;
    Compiler compiler(schema, check.nodes_);
    // The empty pointer is the whole schema. It has to be compiled first, because accepts takes
    // node 0 for the root.
    if (!compiler.node_at(Json::json_pointer())) {
        return std::nullopt;
    }
    return check;
}

bool SchemaCheck::is_type_only(const Node& node) {
    // rejects_all is not tested, because accepts_kind answers that too. A field added to Node for
    // a new keyword must be tested here, or array items would skip its check.
    return !node.ref && node.properties.empty() && node.required.empty() && !node.items &&
           !node.min_items && !node.max_items && node.any_of.empty();
}

bool SchemaCheck::accepts_kind(const Node& node, JsonKind kind) {
    return !node.rejects_all && (node.types == 0 || (type_bits(kind) & node.types) != 0);
}

bool SchemaCheck::accepts(const JsonView& value) const {
    return accepts(0, value, 0);
}

bool SchemaCheck::accepts(std::size_t index, const JsonView& value, std::size_t hops) const {
    const Node& node = nodes_[index];
    if (node.ref) {
        // Only a reference raises the count. A schema that refers to itself without descending,
        // such as {"$ref": "#"}, is thus refused after 64 hops instead of recursing without end.
        return hops < MAX_REFERENCE_HOPS && accepts(*node.ref, value, hops + 1);
    }
    const JsonKind kind = value.kind();
    if (!accepts_kind(node, kind)) {
        return false;
    }
    if (kind == JsonKind::ARRAY) {
        const std::size_t size = value.size();
        // Both bounds are inclusive: with minItems 2 and maxItems 4, sizes 2, 3 and 4 pass.
        if ((node.min_items && size < *node.min_items) ||
            (node.max_items && size > *node.max_items)) {
            return false;
        }
        if (node.items && is_type_only(nodes_[*node.items])) {
            // Long arrays of numbers are most of a plan: their items are judged by kind alone.
            for (unsigned kinds = value.item_kinds(), k = 0; kinds != 0; kinds >>= 1, ++k) {
                // Bit k of the mask is read as JsonKind(k), so a mask of binary 101 tests the
                // kinds numbered 0 and 2, once each, however long the array is.
                if ((kinds & 1u) != 0 && !accepts_kind(nodes_[*node.items], JsonKind(k))) {
                    return false;
                }
            }
        } else if (node.items) {
            for (const JsonView& item : value.items()) {
                // The hop count restarts at 0 for items and members: each step into the value
                // brings the recursion nearer to its end, so only hops on the same value need a
                // limit.
                if (!accepts(*node.items, item, 0)) {
                    return false;
                }
            }
        }
    }
    if (kind == JsonKind::OBJECT) {
        for (const std::string& name : node.required) {
            if (!value.find(name.c_str())) {
                return false;
            }
        }
        // Every value of a repeated key is checked: stricter than the tree, never laxer.
        for (const auto& [name, member] : value.members()) {
            // A member that no property names passes unchecked.
            for (const auto& [property, property_node] : node.properties) {
                if (property == name && !accepts(property_node, member, 0)) {
                    return false;
                }
            }
        }
    }
    // The alternatives come last, when the node's own limits have passed, so the first match
    // settles the result. They judge the same value, hence the hop count is carried on.
    for (const std::size_t alternative : node.any_of) {
        if (accepts(alternative, value, hops)) {
            return true;
        }
    }
    // With alternatives present this point is reached only when none of them matched.
    return node.any_of.empty();
}

}  // namespace tarvel::core
