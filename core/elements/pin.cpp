/*
 * Converts a probe point to and from JSON and picks or replaces curves in its list of
 * measurements. Reference and test curves share that one list and differ only by their flag, so
 * the getters filter it and the two set operations drop the curves of their own kind before
 * appending. Order in the list matters, because the first match wins. The getters hand out copies,
 * so changing a result leaves the pin as it was. Learnt samples are read, written and compared,
 * but take no part in any selection.
 */
#include "core/elements/pin.h"

#include <algorithm>

#include "core/errors.h"

namespace tarvel::core {
namespace {

// An absent flag counts as false, so an unmarked curve is a test curve and every curve is exactly
// one of the two kinds.
bool is_reference(const Measurement& measurement) {
    return measurement.is_reference.value_or(false);
}

// The measurements of an array under `key`; none when the key is missing or null.
std::vector<Measurement> measurements_under(const JsonView& object, const char* key,
                                            bool required) {
    const std::optional<JsonView> curves =
        required ? std::optional<JsonView>(json_required(object, key)) : json_optional(object, key);
    std::vector<Measurement> measurements;
    if (!curves) {
        return measurements;
    }
    // Checked before the size and the items are asked for, which only make sense for an array; the
    // error names the key at fault.
    if (!curves->is_array()) {
        throw TypeError(std::string("Value of '") + key + "' should be an array");
    }
    measurements.reserve(curves->size());
    for (const JsonView& curve : curves->items()) {
        measurements.push_back(Measurement::create_from_json(curve));
    }
    return measurements;
}

Json measurement_objects(const std::vector<Measurement>& measurements) {
    Json curves = Json::array();
    for (const Measurement& measurement : measurements) {
        curves.push_back(measurement.to_json());
    }
    return curves;
}

}  // namespace

Pin::Pin(double x_, double y_, std::optional<std::string> comment_,
         std::vector<Measurement> measurements_,
         std::optional<MultiplexerOutput> multiplexer_output_,
         std::vector<Measurement> learnt_samples_)
    : x(x_),
      y(y_),
      comment(std::move(comment_)),
      measurements(std::move(measurements_)),
      multiplexer_output(std::move(multiplexer_output_)),
      learnt_samples(std::move(learnt_samples_)) {}

// The pin is built only after its own fields have been read, so a failure on the way throws and
// leaves no half-filled pin.
Pin Pin::create_from_json(const JsonView& object) {
    const double x = json_number(json_required(object, "x"), "x");
    const double y = json_number(json_required(object, "y"), "y");
    std::optional<std::string> comment;
    if (const auto value = json_optional(object, "comment")) {
        comment = json_string(*value, "comment");
    }
    std::vector<Measurement> measurements = measurements_under(object, "iv_curves", true);
    std::optional<MultiplexerOutput> output;
    if (const auto value = json_optional(object, "multiplexer_output")) {
        // This may itself yield nothing, for example when a number is 0; the pin then has no
        // output, just as when the key is missing.
        output = MultiplexerOutput::create_from_json(*value);
    }
    return Pin(x, y, std::move(comment), std::move(measurements), output,
               measurements_under(object, "learnt_samples", false));
}

// Six is the most keys a pin writes: comment, x, y, iv_curves, multiplexer_output and
// learnt_samples.
Json Pin::to_json() const {
    Json object = json_object_for(6);
    json_set_optional(object, "comment", comment);
    object["x"] = x;
    object["y"] = y;
    object["iv_curves"] = measurement_objects(measurements);
    if (multiplexer_output) {
        Json output = multiplexer_output->to_json();
        if (!output.empty()) {
            object["multiplexer_output"] = std::move(output);
        }
    }
    // An empty list gets no key, and reading a missing key gives an empty list again, so the round
    // trip keeps the pin equal. The key iv_curves is set even for an empty list, since reading
    // asks for it as required.
    if (!learnt_samples.empty()) {
        object["learnt_samples"] = measurement_objects(learnt_samples);
    }
    JsonConvertible::remove_unused(object);
    return object;
}

std::optional<Measurement> Pin::get_reference_measurement() const {
    // Points into the member vector, which this const method doesn't change; the curve is copied
    // only on return.
    const Measurement* first = nullptr;
    int count = 0;
    for (const Measurement& measurement : measurements) {
        if (is_reference(measurement)) {
            if (first == nullptr) {
                first = &measurement;
            }
            ++count;
        }
    }
    if (count > 2) {
        throw ValueError("Too many reference curves; can't choose");
    }
    return first != nullptr ? std::optional<Measurement>(*first) : std::nullopt;
}

std::vector<Measurement> Pin::get_non_reference_measurements() const {
    std::vector<Measurement> tests;
    std::copy_if(measurements.begin(), measurements.end(), std::back_inserter(tests),
                 [](const Measurement& m) { return !is_reference(m); });
    return tests;
}

// Looks at the kind alone and ignores the settings, so it may differ from the test curve that
// get_reference_and_test_measurements picks.
std::optional<Measurement> Pin::get_main_measurement() const {
    const auto it = std::find_if(measurements.begin(), measurements.end(),
                                 [](const Measurement& m) { return !is_reference(m); });
    return it != measurements.end() ? std::optional<Measurement>(*it) : std::nullopt;
}

std::tuple<std::optional<Measurement>, std::optional<Measurement>,
           std::optional<MeasurementSettings>>
Pin::get_reference_and_test_measurements() const {
    std::optional<Measurement> reference = get_reference_measurement();
    // With a reference measured at settings A and tests at B, A, A in that order, the second test
    // is taken. Without a reference the settings don't count and the first test is taken.
    const auto it =
        std::find_if(measurements.begin(), measurements.end(), [&](const Measurement& m) {
            return !is_reference(m) && (!reference || m.settings == reference->settings);
        });
    if (it != measurements.end()) {
        return {std::move(reference), *it, it->settings};
    }
    // No test fits: the settings still come from the reference if there is one. They are copied
    // out before the reference is moved into the result.
    std::optional<MeasurementSettings> settings;
    if (reference) {
        settings = reference->settings;
    }
    return {std::move(reference), std::nullopt, std::move(settings)};
}

// The kind is checked before anything is changed, so a refused curve leaves the pin intact. From
// R1, T1, T2, setting R2 gives T1, T2, R2, or R2 alone with invalidate_test.
void Pin::set_reference_measurement(const Measurement& measurement, bool invalidate_test) {
    if (!is_reference(measurement)) {
        throw ValueError("It must be reference measurement");
    }
    if (invalidate_test) {
        measurements = {measurement};
        return;
    }
    measurements.erase(std::remove_if(measurements.begin(), measurements.end(), is_reference),
                       measurements.end());
    measurements.push_back(measurement);
}

// Replaces all test curves by this one and keeps the references: R1, T1, T2 becomes R1, T3.
void Pin::set_test_measurement(const Measurement& measurement) {
    if (is_reference(measurement)) {
        throw ValueError("It must be test measurement");
    }
    measurements.erase(std::remove_if(measurements.begin(), measurements.end(),
                                      [](const Measurement& m) { return !is_reference(m); }),
                       measurements.end());
    measurements.push_back(measurement);
}

// Goes to the end of the list, so an earlier test curve stays the main one.
void Pin::append_test_measurement(const Measurement& measurement) {
    if (is_reference(measurement)) {
        throw ValueError("It must be non reference measurement");
    }
    measurements.push_back(measurement);
}

// Curves are compared in order, so the same curves in another order make unequal pins. Coordinates
// must match exactly, with no tolerance.
bool Pin::operator==(const Pin& other) const {
    return x == other.x && y == other.y && comment == other.comment &&
           measurements == other.measurements && multiplexer_output == other.multiplexer_output &&
           learnt_samples == other.learnt_samples;
}

}  // namespace tarvel::core
