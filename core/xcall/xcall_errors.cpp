/*
 * Turns a library's integer result code into a typed exception whose text holds the call, the
 * code, its meaning and any logged messages.
 */
#include "core/xcall/xcall_errors.h"

namespace tarvel::core {

std::string with_library_said(const std::string& text, const std::string& library_said) {
    return library_said.empty() ? text : text + "; the library says: " + library_said;
}

void check_result(int code, const std::string& call, const std::string& library_said) {
    // Runs only in the failing cases, so success builds no message here. Code -3 gives "<call>
    // returned -3 (invalid value)" in an XcallValueError.
    const auto failure_text = [&](const char* meaning) {
        return with_library_said(call + " returned " + std::to_string(code) + " (" + meaning + ")",
                                 library_said);
    };
    switch (code) {
        case XCALL_OK:
            return;
        case XCALL_ERROR:
            throw XcallDeviceUndefinedError(failure_text("device undefined"));
        case XCALL_NOT_IMPLEMENTED:
            throw XcallNotImplementedError(failure_text("not implemented"));
        case XCALL_VALUE_ERROR:
            throw XcallValueError(failure_text("invalid value"));
        case XCALL_NO_DEVICE:
            throw XcallNoDeviceError(failure_text("no device"));
        // Positive codes land here too: only 0 counts as success.
        default:
            throw XcallUnknownError(failure_text("unknown code"));
    }
}

}  // namespace tarvel::core
