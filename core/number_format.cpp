#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tarvel::core {

namespace {

constexpr int ROUND_DIGITS = 7;
// Decimal exponents from which on the exponent form is used (below, and from the upper one).
constexpr int MIN_FIXED_EXPONENT = -4;
constexpr int MAX_FIXED_EXPONENT = 16;

}  // namespace

std::string format_shortest(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The shortest round-trip digits in scientific form, such as "-1.5e-05".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const std::size_t e_pos = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e_pos + 1);
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e_pos; ++i) {
        if (scientific[i] != '.') {
            digits += scientific[i];
        }
    }
    std::string text = negative ? "-" : "";
    if (exponent < MIN_FIXED_EXPONENT || exponent >= MAX_FIXED_EXPONENT) {
        text += digits.substr(0, 1);
        if (digits.size() > 1) {
            text += "." + digits.substr(1);
        }
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        text += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
        return text;
    }
    if (exponent < 0) {
        return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const std::size_t int_length = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= int_length) {
        return text + digits + std::string(int_length - digits.size(), '0') + ".0";
    }
    return text + digits.substr(0, int_length) + "." + digits.substr(int_length);
}

std::string format_number(double value) {
    if (!std::isfinite(value)) {
        return format_shortest(value);
    }
    // Fixed notation with 7 decimals is rounded exactly from the binary value; reading it back
    // gives the nearest double to the rounded decimal.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                       std::chars_format::fixed, ROUND_DIGITS);
    double rounded = value;
    if (written.ec == std::errc()) {
        std::from_chars(buffer, written.ptr, rounded);
    }
    return format_shortest(rounded);
}

}  // namespace tarvel::core
