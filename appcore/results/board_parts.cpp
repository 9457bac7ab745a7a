/*
 * Both parts come from one filter over a copy of the plan, so the caller's plan stays as it is.
 */
#include "appcore/results/board_parts.h"

#include <algorithm>

namespace tarvel::appcore::results {
namespace {

core::Board with_measurements(const core::Board& plan, bool reference) {
    core::Board part = plan;
    for (core::Element& element : part.elements) {
        for (core::Pin& pin : element.pins) {
            auto& measurements = pin.measurements;
            // An absent is_reference counts as false, so such a measurement goes to the test part.
            // A pin left with no measurements stays in place, which keeps element and pin indexes
            // equal to the plan's.
            measurements.erase(std::remove_if(measurements.begin(), measurements.end(),
                                              [&](const core::Measurement& m) {
                                                  return m.is_reference.value_or(false) !=
                                                         reference;
                                              }),
                               measurements.end());
        }
    }
    return part;
}

}  // namespace

core::Board reference_part(const core::Board& plan) {
    return with_measurements(plan, true);
}

core::Board test_part(const core::Board& plan) {
    return with_measurements(plan, false);
}

}  // namespace tarvel::appcore::results
