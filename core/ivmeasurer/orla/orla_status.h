#pragma once

// What the Orla device's status codes mean to the measurer.

#include <string>

#include "core/ivmeasurer/orla/orla_records.h"

namespace tarvel::core::orla {

// "-6 (device not reachable)"; unknown codes as "7 (unknown status)".
std::string status_text(OrlaStatus status);

// Whether the last operation of the device (named in errors, such as its address) has
// finished: true for ORLA_OK, false while in progress. RuntimeError "ORLA device DEVICE failed: "
// with the status for every failure code (and unknown codes): such an operation never
// finishes.
bool operation_finished(OrlaStatus status, const std::string& device);

}  // namespace tarvel::core::orla
