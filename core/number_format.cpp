#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace tarvel::core {

namespace {

constexpr int ROUND_DIGITS = 7;
// Decimal exponents below which the exponent form is used, and, for format_shortest(), from
// which on.
constexpr int MIN_FIXED_EXPONENT = -4;
constexpr int EXPONENT_FORM_FROM = 16;

// Copies of at most this many chars are done at this fixed size, which needs no call.
constexpr std::size_t COPY_SIZE = 24;

char* write_zeros(char* out, int count) {
    std::memset(out, '0', COPY_SIZE);
    return out + count;
}

char* copy_digits(char* out, const char* digits, std::ptrdiff_t count) {
    std::memcpy(out, digits, COPY_SIZE);
    return out + count;
}

}  // namespace

char* write_shortest(char* out, double value, int exponent_form_from) {
    // The shortest round-trip digits in scientific form, such as "-1.5e-05": already the
    // exponent form wanted. The buffer is larger than the text for the fixed-size copies.
    char scientific[2 * SHORTEST_TEXT_SIZE];
    const char* const end = std::to_chars(scientific, scientific + SHORTEST_TEXT_SIZE, value,
                                          std::chars_format::scientific)
                                .ptr;
    const char* mark = end - 1;
    while (*mark != 'e') {
        --mark;
    }
    int exponent = 0;
    for (const char* digit = mark + 2; digit < end; ++digit) {
        exponent = 10 * exponent + (*digit - '0');
    }
    if (mark[1] == '-') {
        exponent = -exponent;
    }
    if (exponent < MIN_FIXED_EXPONENT || exponent >= exponent_form_from) {
        std::memcpy(out, scientific, SHORTEST_TEXT_SIZE);
        return out + (end - scientific);
    }
    const char* first = scientific;
    if (*first == '-') {
        *out++ = *first++;
    }
    // The digits after the first one.
    const char* rest = first[1] == '.' ? first + 2 : first + 1;
    const std::ptrdiff_t rest_count = mark - rest;
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = write_zeros(out, -exponent - 1);
        *out++ = *first;
        return copy_digits(out, rest, rest_count);
    }
    *out++ = *first;
    if (rest_count <= exponent) {
        out = write_zeros(copy_digits(out, rest, rest_count),
                          exponent - static_cast<int>(rest_count));
        *out++ = '.';
        *out++ = '0';
        return out;
    }
    out = copy_digits(out, rest, exponent);
    *out++ = '.';
    return copy_digits(out, rest + exponent, rest_count - exponent);
}

std::string format_shortest(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char text[SHORTEST_TEXT_SIZE];
    return std::string(text, write_shortest(text, value, EXPONENT_FORM_FROM));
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
