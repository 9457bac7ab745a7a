// The measurer command that both RAVO stand-ins have beyond the Xcall functions of every
// library (xcall_common_functions.cpp).

#include "platform/devicesim/device_sessions.h"

using namespace tarvel::platform::devicesim;

DEVICESIM_EXPORT int ravo_start_measurement(int device) {
    return common_devices().start_measurement(device);
}
