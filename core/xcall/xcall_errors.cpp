#include "core/xcall/xcall_errors.h"

namespace tarvel::core {
namespace {

std::string failure_text(const std::string& call, int code, const char* meaning) {
    return call + " returned " + std::to_string(code) + " (" + meaning + ")";
}

}  // namespace

void check_result(int code, const std::string& call) {
    switch (code) {
        case XCALL_OK:
            return;
        case XCALL_ERROR:
            throw XcallDeviceUndefinedError(failure_text(call, code, "device undefined"));
        case XCALL_NOT_IMPLEMENTED:
            throw XcallNotImplementedError(failure_text(call, code, "not implemented"));
        case XCALL_VALUE_ERROR:
            throw XcallValueError(failure_text(call, code, "invalid value"));
        case XCALL_NO_DEVICE:
            throw XcallNoDeviceError(failure_text(call, code, "no device"));
        default:
            throw XcallUnknownError(failure_text(call, code, "unknown code"));
    }
}

}  // namespace tarvel::core
