#pragma once

// The measured points of one curve: point i is (voltages[i], currents[i]) in volts and
// amperes, in sampling order. The invariant (equal lengths, at least 2 points) is checked on
// construction only.

#include <cstddef>
#include <vector>

#include "core/elements/json_convertible.h"

namespace tarvel::core {

class IVCurve {
  public:
    // Fewer points make no curve to draw or compare.
    static constexpr std::size_t MIN_POINTS = 2;

    // The two-point curve at the origin.
    IVCurve();
    IVCurve(std::vector<double> currents, std::vector<double> voltages);

    static IVCurve create_from_json(const JsonView& object);
    Json to_json() const;

    // Checks the invariant: equal lengths, at least MIN_POINTS; ValueError otherwise. Arrays
    // replaced after construction are not checked until this is called.
    void validate() const;
    // Every point a finite number: no curve that a measurer gives otherwise is a measurement,
    // and no plan holding one can be saved.
    bool is_finite() const;

    bool operator==(const IVCurve& other) const;
    bool operator!=(const IVCurve& other) const { return !(*this == other); }

    std::vector<double> currents;
    std::vector<double> voltages;
};

}  // namespace tarvel::core
