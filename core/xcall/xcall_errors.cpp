#include "core/xcall/xcall_errors.h"

namespace tarvel::core {

void check_result(int code) {
    switch (code) {
        case XCALL_OK:
            return;
        case XCALL_ERROR:
            throw XcallDeviceUndefinedError();
        case XCALL_NOT_IMPLEMENTED:
            throw XcallNotImplementedError();
        case XCALL_VALUE_ERROR:
            throw XcallValueError();
        case XCALL_NO_DEVICE:
            throw XcallNoDeviceError();
        default:
            throw XcallUnknownError();
    }
}

}  // namespace tarvel::core
