/*
 * Turns the device library's signed status codes into readable text and into a three-way outcome:
 * finished, still running, or an exception that carries the text.
 */
#include "core/ivmeasurer/orla/orla_status.h"

#include "core/errors.h"

namespace tarvel::core::orla {

std::string status_text(OrlaStatus status) {
    // Stays in place for a code that no case matches, so the function has a text for every value.
    const char* meaning = "unknown status";
    switch (status) {
        case ORLA_OK:
            meaning = "ok";
            break;
        case ORLA_IN_PROGRESS:
            meaning = "in progress";
            break;
        case SERVER_RESPONSE_ERROR:
            meaning = "bad response from the device";
            break;
        case INTERNAL_SERVER_ERROR:
            meaning = "error inside the device";
            break;
        case ORLA_VALUE_ERROR:
            meaning = "invalid value";
            break;
        case ORLA_TYPE_ERROR:
            meaning = "invalid type";
            break;
        case ORLA_FORMAT_ERROR:
            meaning = "invalid format";
            break;
        case ORLA_CONNECTION_ERROR:
            meaning = "device not reachable";
            break;
    }
    // std::to_string promotes the 8-bit status to int, so -3 is written as digits and not as a
    // character.
    return std::to_string(status) + " (" + meaning + ")";
}

bool operation_finished(OrlaStatus status, const std::string& device) {
    if (status == ORLA_OK) {
        return true;
    }
    if (status == ORLA_IN_PROGRESS) {
        return false;
    }
    // Reached by whatever is neither ORLA_OK nor ORLA_IN_PROGRESS, so a loop that waits for true
    // ends here on failure.
    throw RuntimeError("ORLA device " + device + " failed: " + status_text(status));
}

}  // namespace tarvel::core::orla
