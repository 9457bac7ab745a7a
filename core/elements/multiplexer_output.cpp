#include "core/elements/multiplexer_output.h"

#include <limits>
#include <string>

#include "core/errors.h"

namespace tarvel::core {
namespace {

std::optional<int> read_number(const Json& object, const char* key) {
    const Json* value = json_optional(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_number_integer()) {
        throw TypeError(std::string("Value of '") + key + "' should be an integer");
    }
    const auto number = value->get<long long>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        throw ValueError(std::string("Value of '") + key + "' is out of range");
    }
    return static_cast<int>(number);
}

}  // namespace

MultiplexerOutput::MultiplexerOutput(std::optional<int> channel_number_,
                                     std::optional<int> module_number_)
    : channel_number(channel_number_), module_number(module_number_) {}

std::optional<MultiplexerOutput> MultiplexerOutput::create_from_json(const Json& object) {
    const std::optional<int> channel = read_number(object, "channel_number");
    const std::optional<int> module = read_number(object, "module_number");
    if (!channel || !module || *channel == 0 || *module == 0) {
        return std::nullopt;
    }
    return MultiplexerOutput(channel, module);
}

Json MultiplexerOutput::to_json() const {
    Json object = Json::object();
    json_set_optional(object, "channel_number", channel_number);
    json_set_optional(object, "module_number", module_number);
    return JsonConvertible::remove_unused(object);
}

bool MultiplexerOutput::operator==(const MultiplexerOutput& other) const {
    return channel_number == other.channel_number && module_number == other.module_number;
}

}  // namespace tarvel::core
