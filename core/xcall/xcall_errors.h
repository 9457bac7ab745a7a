#pragma once

// Errors of the Xcall device libraries (RAVO10, RAVO02, tvmux). They carry no text: the
// libraries give only a result code. Each also belongs to a general kind, and callers catch
// the kind: every one but XcallValueError is a runtime error, so it closes the device.

#include "core/errors.h"

namespace tarvel::core {

TARVEL_GENERAL_ERROR(XcallError);

#define TARVEL_XCALL_ERROR(Name, Kind)                            \
    class Name : public Kind, public XcallError {                 \
      public:                                                     \
        Name() : ::tarvel::Error({}), Kind({}), XcallError({}) {} \
    }

TARVEL_XCALL_ERROR(XcallValueError, ValueError);
TARVEL_XCALL_ERROR(XcallNotImplementedError, NotImplementedError);
TARVEL_XCALL_ERROR(XcallNoDeviceError, RuntimeError);
TARVEL_XCALL_ERROR(XcallDeviceUndefinedError, RuntimeError);
TARVEL_XCALL_ERROR(XcallUnknownError, RuntimeError);

#undef TARVEL_XCALL_ERROR

// Result codes of every Xcall library function.
constexpr int XCALL_OK = 0;
constexpr int XCALL_ERROR = -1;  // also "device undefined"
constexpr int XCALL_NOT_IMPLEMENTED = -2;
constexpr int XCALL_VALUE_ERROR = -3;
constexpr int XCALL_NO_DEVICE = -4;

// The one place where a result code becomes an error; returns for XCALL_OK.
void check_result(int code);

}  // namespace tarvel::core
