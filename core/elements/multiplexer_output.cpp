/*
 * Reads, writes and compares the place of a pin on the multiplexer. Reading is stricter than
 * constructing: create_from_json yields an output just for two nonzero numbers, whereas the
 * constructor stores what it gets, even one number alone.
 */
#include "core/elements/multiplexer_output.h"

#include <cstdint>
#include <limits>
#include <string>

#include "core/errors.h"

namespace tarvel::core {
namespace {

// An absent key gives an empty result, a value that is no integer a TypeError, and an integer that
// does not fit an int a ValueError.
std::optional<int> read_number(const JsonView& object, const char* key) {
    const auto value = json_optional(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_integer()) {
        throw TypeError(std::string("Value of '") + key + "' should be an integer");
    }
    // Checked before converting: an unsigned above the signed range would wrap to a negative
    // number.
    std::int64_t number = 0;
    if (!value->integer(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        throw ValueError(std::string("Value of '") + key + "' is out of range");
    }
    return static_cast<int>(number);
}

}  // namespace

MultiplexerOutput::MultiplexerOutput(std::optional<int> channel_number_,
                                     std::optional<int> module_number_)
    : channel_number(channel_number_), module_number(module_number_) {}

std::optional<MultiplexerOutput> MultiplexerOutput::create_from_json(const JsonView& object) {
    const std::optional<int> channel = read_number(object, "channel_number");
    const std::optional<int> module = read_number(object, "module_number");
    // Both numbers have been read by now, so a malformed module_number throws even when the
    // channel is absent. Channel 3 with module 0 is no error but gives no output.
    if (!channel || !module || *channel == 0 || *module == 0) {
        return std::nullopt;
    }
    return MultiplexerOutput(channel, module);
}

Json MultiplexerOutput::to_json() const {
    Json object = json_object_for(2);
    json_set_optional(object, "channel_number", channel_number);
    json_set_optional(object, "module_number", module_number);
    JsonConvertible::remove_unused(object);
    return object;
}

bool MultiplexerOutput::operator==(const MultiplexerOutput& other) const {
    return channel_number == other.channel_number && module_number == other.module_number;
}

}  // namespace tarvel::core
