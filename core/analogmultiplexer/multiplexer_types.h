#pragma once

// What every analog multiplexer shares: the channel range of a module, its two output lines,
// the kinds of switch module in its chain, its identity and the error for an output it lacks.

#include <array>
#include <string>

#include "core/errors.h"

namespace tarvel::core {

constexpr int MIN_CHANNEL_NUMBER = 1;
constexpr int MAX_CHANNEL_NUMBER = 64;

// The output lines; the drivers switch line A only.
enum class LineTypes { TYPE_A = 1, TYPE_B = 2 };

enum class ModuleTypes {
    NO_MODULE = 0,
    MODULE_TYPE_A = 1,   // switches to line A only
    MODULE_TYPE_AB = 2,  // switches to lines A and B
};

struct MultiplexerIdentityInformation {
    std::string controller_name;
    std::array<int, 3> firmware_version{};  // major, minor, bugfix
    std::array<int, 3> hardware_version{};
    std::string manufacturer;
    std::string product_name;
    std::string reserved;
    long long serial_number = 0;

    bool operator==(const MultiplexerIdentityInformation& other) const;
};

// An output that the multiplexer does not have: "Invalid module or channel number", then what
// was asked of which multiplexer and what its chain holds.
class BadMultiplexerOutputError : public ValueError {
  public:
    explicit BadMultiplexerOutputError(const std::string& detail)
        : Error("Invalid module or channel number: " + detail),
          ValueError("Invalid module or channel number: " + detail) {}
};

}  // namespace tarvel::core
