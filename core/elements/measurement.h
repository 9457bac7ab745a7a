#pragma once

// A curve with its settings and its role, as stored in a pin of a test plan.

#include <optional>
#include <string>

#include "core/elements/iv_curve.h"
#include "core/elements/measurement_settings.h"

namespace tarvel::core {

class Measurement {
  public:
    Measurement(MeasurementSettings settings, IVCurve ivc,
                std::optional<std::string> comment = std::nullopt,
                std::optional<bool> is_dynamic = std::nullopt,
                std::optional<bool> is_reference = std::nullopt);

    // The curve's arrays sit directly in the measurement object.
    static Measurement create_from_json(const JsonView& object);
    Json to_json() const;

    bool operator==(const Measurement& other) const;
    bool operator!=(const Measurement& other) const { return !(*this == other); }

    MeasurementSettings settings;
    IVCurve ivc;
    std::optional<std::string> comment;  // UTF-8
    std::optional<bool> is_dynamic;
    std::optional<bool> is_reference;
};

}  // namespace tarvel::core
