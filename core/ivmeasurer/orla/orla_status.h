#pragma once

// What the Orla device's status codes mean to the measurer.

#include <string>

#include "core/ivmeasurer/orla/orla_records.h"

namespace tarvel::core::orla {

// "-6 (device not reachable)"; unknown codes as "7 (unknown status)".
std::string status_text(OrlaStatus status);

// Whether the last operation has finished: true for ORLA_OK, false while in progress.
// RuntimeError "ORLA device failed: " with the status for every failure code (and unknown
// codes): such an operation never finishes.
bool operation_finished(OrlaStatus status);

}  // namespace tarvel::core::orla
