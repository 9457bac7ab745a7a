/*
 * Answers the same questions about a JSON value from either of two sources. Where tree_ is set, a
 * call goes to the nlohmann tree; where it is null, the bytes in element_ are copied back into a
 * simdjson element and read from there. The document side unwraps results with value_unsafe, which
 * skips the type check, so callers must test the kind before they ask for a value, items or
 * members. Views own nothing: the tree or the JsonDocument behind them has to outlive them.
 */
#include "core/elements/json_view.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <unordered_map>

namespace tarvel::core {
namespace {

using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

// JsonView keeps the element as raw bytes in a 16-byte buffer aligned to 8. Copying it with memcpy
// is valid only for a trivially copyable type, and a larger one would overrun the buffer.
static_assert(std::is_trivially_copyable_v<Element> && sizeof(Element) <= 16 &&
              alignof(Element) <= 8);

// Copies the bytes out instead of casting the pointer, so no Element is read where none was
// created. The copy still refers to the same document.
Element element_in(const unsigned char* storage) {
    Element element;
    std::memcpy(static_cast<void*>(&element), storage, sizeof element);
    return element;
}

Type type_in(const unsigned char* storage) {
    return element_in(storage).type();
}

// Both 64-bit integer types become INTEGER; who needs to tell them apart asks integer().
JsonKind kind_of(Type type) {
    switch (type) {
        case Type::NULL_VALUE:
            return JsonKind::NULL_VALUE;
        case Type::BOOL:
            return JsonKind::BOOLEAN;
        case Type::INT64:
        case Type::UINT64:
            return JsonKind::INTEGER;
        case Type::DOUBLE:
            return JsonKind::FLOAT;
        case Type::STRING:
            return JsonKind::STRING;
        case Type::ARRAY:
            return JsonKind::ARRAY;
        case Type::OBJECT:
            break;
    }
    return JsonKind::OBJECT;
}

bool is_number_type(Type type) {
    return type == Type::INT64 || type == Type::UINT64 || type == Type::DOUBLE;
}

// Call only for a number type: the default branch reads a double unchecked. Integers beyond 2^53
// may round, as 9007199254740993 becomes 9007199254740992.
double number_of(Element element) {
    switch (element.type()) {
        case Type::INT64:
            return static_cast<double>(element.get_int64().value_unsafe());
        case Type::UINT64:
            return static_cast<double>(element.get_uint64().value_unsafe());
        default:
            return element.get_double().value_unsafe();
    }
}

}  // namespace

// Small objects are searched in place; large ones through an index, so that no object can
// cost time by the square of its size.
Json json_object_of(std::vector<std::pair<std::string, Json>> members) {
    constexpr std::size_t SMALL = 16;
    Json object = Json::object();
    auto& map = *object.get_ptr<Json::object_t*>();
    // Repeated keys can only make the result smaller than this, so the map does not grow while it
    // is filled.
    map.reserve(members.size());
    // Maps a key to its position in map; filled only when there are more than SMALL members.
    std::unordered_map<std::string, std::size_t> index;
    for (auto& member : members) {
        const std::string& key = member.first;
        auto found = map.end();
        if (members.size() <= SMALL) {
            found = std::find_if(map.begin(), map.end(),
                                 [&](const auto& kept) { return kept.first == key; });
        } else if (const auto [at, fresh] = index.emplace(key, map.size()); !fresh) {
            // The index was offered map.size(), the place a new key is about to take. When the key
            // was already there, emplace leaves the old entry alone and at holds the first
            // position.
            found = map.begin() + static_cast<std::ptrdiff_t>(at->second);
        }
        if (found == map.end()) {
            // Appends without the ordered map's own search for the key, as the lookup above has
            // shown it to be new. Moving the key is fine by now because the index holds its own
            // copy.
            map.emplace_back(std::move(member.first), std::move(member.second));
        } else {
            // Only the value is replaced: a=1, b=2, a=3 becomes a=3, b=2.
            found->second = std::move(member.second);
        }
    }
    return object;
}

// Keeps the address, not a copy. A view made from a temporary Json must not be used after that
// statement.
JsonView::JsonView(const Json& value) : tree_(&value) {}

JsonKind JsonView::kind() const {
    if (tree_ != nullptr) {
        switch (tree_->type()) {
            case Json::value_t::null:
                return JsonKind::NULL_VALUE;
            case Json::value_t::boolean:
                return JsonKind::BOOLEAN;
            case Json::value_t::number_integer:
            case Json::value_t::number_unsigned:
                return JsonKind::INTEGER;
            case Json::value_t::number_float:
                return JsonKind::FLOAT;
            case Json::value_t::string:
                return JsonKind::STRING;
            case Json::value_t::array:
                return JsonKind::ARRAY;
            case Json::value_t::object:
                return JsonKind::OBJECT;
            case Json::value_t::binary:
            case Json::value_t::discarded:
                break;
        }
        return JsonKind::OTHER;
    }
    return kind_of(type_in(element_));
}

std::size_t JsonView::size() const {
    if (tree_ != nullptr) {
        return tree_->size();
    }
    const Element element = element_in(element_);
    // Containers are told apart first because get_array and get_object are unwrapped without a
    // check.
    if (element.type() == Type::ARRAY) {
        return element.get_array().value_unsafe().size();
    }
    if (element.type() == Type::OBJECT) {
        return element.get_object().value_unsafe().size();
    }
    // As the tree counts: null holds nothing, any other value is one.
    return element.type() == Type::NULL_VALUE ? 0 : 1;
}

// Only for an array. Each view is a small handle onto the item, so nested content is not copied.
std::vector<JsonView> JsonView::items() const {
    std::vector<JsonView> views;
    if (tree_ != nullptr) {
        views.reserve(tree_->size());
        for (const Json& item : *tree_) {
            views.emplace_back(item);
        }
        return views;
    }
    const simdjson::dom::array array = element_in(element_).get_array().value_unsafe();
    // Just a hint: simdjson's count stops at 16,777,215, while the loop goes by the items
    // themselves.
    views.reserve(array.size());
    for (const Element item : array) {
        // The default constructor is private, so the vector cannot call it; the empty view is made
        // here and copied in. Its tree_ stays null, and the bytes copied next make it a document
        // element.
        JsonView& view = views.emplace_back(JsonView());
        std::memcpy(view.element_, static_cast<const void*>(&item), sizeof item);
    }
    return views;
}

// Lets a caller learn what an array mixes without building a view for each item. For [1, 2.5, "a"]
// the bits are 4, 8 and 16, so the result is 28; an empty array gives 0.
unsigned JsonView::item_kinds() const {
    unsigned kinds = 0;
    if (tree_ != nullptr) {
        for (const Json& item : *tree_) {
            kinds |= 1u << static_cast<unsigned>(JsonView(item).kind());
        }
        return kinds;
    }
    const simdjson::dom::array array = element_in(element_).get_array().value_unsafe();
    for (const Element item : array) {
        kinds |= 1u << static_cast<unsigned>(kind_of(item.type()));
    }
    return kinds;
}

// Only for an object. Keys are copied into strings of their own, whereas the values remain views
// into the source.
std::vector<std::pair<std::string, JsonView>> JsonView::members() const {
    std::vector<std::pair<std::string, JsonView>> views;
    if (tree_ != nullptr) {
        for (const auto& [key, value] : tree_->items()) {
            views.emplace_back(key, JsonView(value));
        }
        return views;
    }
    const simdjson::dom::object object = element_in(element_).get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair member : object) {
        auto& [key, view] = views.emplace_back(std::string(member.key), JsonView());
        std::memcpy(view.element_, static_cast<const void*>(&member.value), sizeof member.value);
    }
    return views;
}

// Only for an object, which json_required and json_optional check beforehand. On a document each
// call walks through the members, so looking up many keys in a large object costs a full pass for
// each.
std::optional<JsonView> JsonView::find(const char* key) const {
    if (tree_ != nullptr) {
        const auto found = tree_->find(key);
        return found == tree_->end() ? std::nullopt : std::optional<JsonView>(JsonView(*found));
    }
    std::optional<JsonView> last;
    const simdjson::dom::object object = element_in(element_).get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair member : object) {
        if (member.key == key) {
            // No early exit after a match: a later member with the same key must replace this one,
            // so {"a": 1, "a": 2} gives 2.
            last = JsonView();
            std::memcpy(last->element_, static_cast<const void*>(&member.value),
                        sizeof member.value);
        }
    }
    return last;
}

double JsonView::number() const {
    return tree_ != nullptr ? tree_->get<double>() : number_of(element_in(element_));
}

bool JsonView::boolean() const {
    return tree_ != nullptr ? tree_->get<bool>() : element_in(element_).get_bool().value_unsafe();
}

std::string JsonView::string() const {
    return tree_ != nullptr ? tree_->get<std::string>()
                            : std::string(element_in(element_).get_string().value_unsafe());
}

// Only for a value of kind INTEGER. On false the caller's value is left untouched.
bool JsonView::integer(std::int64_t& value) const {
    if (tree_ != nullptr) {
        // An unsigned number in the tree is not necessarily too large, since the tree reader
        // stores every integer without a sign that way. Only one above 9223372036854775807 is
        // refused.
        if (tree_->is_number_unsigned() &&
            tree_->get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
            return false;
        }
        value = tree_->get<std::int64_t>();
        return true;
    }
    const Element element = element_in(element_);
    // simdjson uses UINT64 only for integers that do not fit in INT64, so the type alone settles
    // the range.
    if (element.type() == Type::UINT64) {
        return false;
    }
    value = element.get_int64().value_unsafe();
    return true;
}

// Checks and converts in one pass, so a large curve is not walked twice. Only for an array; an
// empty one gives true and no numbers.
bool JsonView::numbers(std::vector<double>& numbers) const {
    numbers.clear();
    if (tree_ != nullptr) {
        numbers.reserve(tree_->size());
        for (const Json& item : *tree_) {
            if (!item.is_number()) {
                return false;
            }
            numbers.push_back(item.get<double>());
        }
        return true;
    }
    const simdjson::dom::array array = element_in(element_).get_array().value_unsafe();
    numbers.reserve(array.size());
    for (const Element item : array) {
        if (!is_number_type(item.type())) {
            return false;
        }
        numbers.push_back(number_of(item));
    }
    return true;
}

// A viewed tree is copied whole. A document element is rebuilt from its leaves upwards by
// recursion, whose depth the parser has already held to MAX_JSON_DEPTH.
Json JsonView::to_json() const {
    if (tree_ != nullptr) {
        return *tree_;
    }
    const Element element = element_in(element_);
    switch (element.type()) {
        case Type::ARRAY: {
            Json::array_t items;
            // The local vector hides the method of the same name, hence this->.
            for (const JsonView& item : this->items()) {
                items.push_back(item.to_json());
            }
            return Json(std::move(items));
        }
        case Type::OBJECT: {
            std::vector<std::pair<std::string, Json>> members;
            for (auto& [key, value] : this->members()) {
                members.emplace_back(std::move(key), value.to_json());
            }
            // members() may list a key more than once; json_object_of reduces that to one entry,
            // so the result agrees with find().
            return json_object_of(std::move(members));
        }
        case Type::INT64: {
            // As the tree reader does: an integer without a sign is unsigned.
            const std::int64_t value = element.get_int64().value_unsafe();
            // 5 is stored as unsigned and -5 as signed.
            return value >= 0 ? Json(static_cast<std::uint64_t>(value)) : Json(value);
        }
        case Type::UINT64:
            return Json(element.get_uint64().value_unsafe());
        case Type::DOUBLE:
            return Json(element.get_double().value_unsafe());
        case Type::STRING:
            return Json(string());
        case Type::BOOL:
            return Json(boolean());
        case Type::NULL_VALUE:
            break;
    }
    return Json(nullptr);
}

}  // namespace tarvel::core
