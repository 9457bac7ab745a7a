#pragma once

// The message of the error of type Kind that `action` raises; a test failure, and an empty
// text, when it raises none.

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tarvel::test {

template <typename Kind>
std::string error_text(const std::function<void()>& action) {
    try {
        action();
    } catch (const Kind& e) {
        return e.message();
    }
    ADD_FAILURE() << "no error of the expected kind";
    return {};
}

}  // namespace tarvel::test
