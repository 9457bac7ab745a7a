#pragma once

// Errors of the Xcall device libraries (RAVO10, RAVO02, tvmux). The libraries give only a
// result code, so the text names the call, the device and the code. Each also belongs to a
// general kind, and callers catch the kind: every one but XcallValueError is a runtime error,
// so it closes the device.

#include "core/errors.h"

namespace tarvel::core {

TARVEL_GENERAL_ERROR(XcallError);

#define TARVEL_XCALL_ERROR(Name, Kind)                                        \
    class Name : public Kind, public XcallError {                             \
      public:                                                                 \
        explicit Name(const std::string& message = {})                        \
            : ::tarvel::Error(message), Kind(message), XcallError(message) {} \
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

// The one place where a result code becomes an error; returns for XCALL_OK. call names what
// was called, on which device: "ravo_get_status on com:///dev/ttyACM0"; the error's text is
// "<call> returned <code> (<meaning>)", followed by what the library logged during the call
// (library_said) when it logged anything.
void check_result(int code, const std::string& call, const std::string& library_said = {});

// "<text>; the library says: <library_said>", or text alone when the library said nothing.
std::string with_library_said(const std::string& text, const std::string& library_said);

}  // namespace tarvel::core
