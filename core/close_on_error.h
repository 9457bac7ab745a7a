#pragma once

// The close-on-error rule of every device driver, measurers and multiplexers alike: a runtime
// or operating-system error (any specialisation) leaving a device operation closes the device
// and then propagates unchanged; every other error passes without closing.

#include "core/errors.h"

namespace tarvel::core {

template <typename Operation, typename Close>
auto close_on_error(Operation&& operation, Close&& close) -> decltype(operation()) {
    try {
        return operation();
    } catch (const RuntimeError&) {
        close();
        throw;
    } catch (const OSError&) {
        close();
        throw;
    }
}

}  // namespace tarvel::core
