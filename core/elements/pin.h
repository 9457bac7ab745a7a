#pragma once

// One probe point of a board: its place on the board image and its measurements. A pin
// holds at most one reference measurement through its operations, and any number of test
// measurements. Its learnt samples are the curves of further known-good boards, from which the
// spread of good boards is judged; they are neither reference nor test measurements, so they
// sit under a key of their own ("learnt_samples") that readers which do not know it pass by.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/elements/json_convertible.h"
#include "core/elements/measurement.h"
#include "core/elements/multiplexer_output.h"

namespace tarvel::core {

class Pin {
  public:
    Pin(double x, double y, std::optional<std::string> comment = std::nullopt,
        std::vector<Measurement> measurements = {},
        std::optional<MultiplexerOutput> multiplexer_output = std::nullopt,
        std::vector<Measurement> learnt_samples = {});

    static Pin create_from_json(const JsonView& object);
    Json to_json() const;

    // The first reference measurement; a ValueError when there are more than two.
    std::optional<Measurement> get_reference_measurement() const;
    std::vector<Measurement> get_non_reference_measurements() const;
    // The first test measurement.
    std::optional<Measurement> get_main_measurement() const;
    // (reference, test, settings): the test measurement is the first one measured with the
    // reference's settings (or the first one when there is no reference).
    std::tuple<std::optional<Measurement>, std::optional<Measurement>,
               std::optional<MeasurementSettings>>
    get_reference_and_test_measurements() const;

    // The operations reject a measurement of the wrong kind with a ValueError and leave the
    // pin unchanged.
    void set_reference_measurement(const Measurement& measurement, bool invalidate_test = false);
    void set_test_measurement(const Measurement& measurement);
    void append_test_measurement(const Measurement& measurement);

    bool operator==(const Pin& other) const;
    bool operator!=(const Pin& other) const { return !(*this == other); }

    double x;
    double y;
    std::optional<std::string> comment;  // UTF-8
    std::vector<Measurement> measurements;
    std::optional<MultiplexerOutput> multiplexer_output;
    std::vector<Measurement> learnt_samples;  // written only when there are any
};

}  // namespace tarvel::core
