#pragma once

// Access helpers for the plain C records of the Xcall libraries: array fields set from
// sequences, and the bitwise test of an enumerated field against one of its constants.

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace tarvel::core {

// Sets the leading elements of an array field from a sequence and zeroes the rest; ValueError
// when the sequence is longer than the array.
template <typename T, std::size_t N, typename Sequence>
void assign_array(T (&field)[N], const Sequence& values) {
    const auto count =
        static_cast<std::size_t>(std::distance(std::begin(values), std::end(values)));
    if (count > N) {
        throw ValueError("Array of " + std::to_string(N) + " elements can not hold " +
                         std::to_string(count) + " values");
    }
    std::size_t i = 0;
    for (const auto& value : values) {
        field[i++] = static_cast<T>(value);
    }
    for (; i < N; ++i) {
        field[i] = T{};
    }
}

template <typename T, std::size_t N, typename U>
void assign_array(T (&field)[N], std::initializer_list<U> values) {
    assign_array<T, N, std::initializer_list<U>>(field, values);
}

// A byte string into a uint8 array, the rest zeroed.
template <std::size_t N>
void assign_bytes(unsigned char (&field)[N], std::string_view bytes) {
    assign_array(field, bytes);
}

// The test of an enumerated field against one of its named constants: the bitwise AND, so the
// test of a constant whose value is 0 is always false.
template <typename Field, typename Constant>
constexpr bool flag_set(Field field, Constant constant) {
    return (field & constant) != 0;
}

}  // namespace tarvel::core
