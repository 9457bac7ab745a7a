/*
 * Builds curves from arrays or from JSON; the JSON path ends in the two-array constructor, so both
 * meet the same validation, which does not look at finiteness.
 */
#include "core/elements/iv_curve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"

namespace tarvel::core {

// Two zeros per array meet MIN_POINTS, so no check is needed here.
IVCurve::IVCurve() : currents{0.0, 0.0}, voltages{0.0, 0.0} {}

IVCurve::IVCurve(std::vector<double> currents_, std::vector<double> voltages_)
    : currents(std::move(currents_)), voltages(std::move(voltages_)) {
    validate();
}

void IVCurve::validate() const {
    if (currents.size() != voltages.size()) {
        throw ValueError(
            "Currents and voltages array lengths should be equal. Got len(currents) = " +
            std::to_string(currents.size()) +
            ", len(voltages) = " + std::to_string(voltages.size()));
    }
    // Lengths are equal by now, so currents speaks for both: 1 and 1 fails here, 1 and 2 failed
    // above.
    if (currents.size() < MIN_POINTS) {
        throw ValueError("IV curve should contain at least " + std::to_string(MIN_POINTS) +
                         " points for correct operation, got " + std::to_string(currents.size()));
    }
}

bool IVCurve::is_finite() const {
    const auto finite = [](double value) { return std::isfinite(value); };
    return std::all_of(currents.begin(), currents.end(), finite) &&
           std::all_of(voltages.begin(), voltages.end(), finite);
}

IVCurve IVCurve::create_from_json(const JsonView& object) {
    std::vector<double> c = json_number_array(json_required(object, "currents"), "currents");
    std::vector<double> v = json_number_array(json_required(object, "voltages"), "voltages");
    return IVCurve(std::move(c), std::move(v));
}

Json IVCurve::to_json() const {
    // Room for the two keys set below; a third would need 3 here, or growing copies the arrays.
    Json object = json_object_for(2);
    object["currents"] = currents;
    object["voltages"] = voltages;
    return object;
}

// Exact, without tolerance; a curve holding a NaN is unequal even to itself.
bool IVCurve::operator==(const IVCurve& other) const {
    return currents == other.currents && voltages == other.voltages;
}

}  // namespace tarvel::core
