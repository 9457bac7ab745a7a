#pragma once

// Boards measured as the RAVO stand-ins measure them, for learning the spread of good boards:
// each part drawn within its tolerance, each curve with the stand-ins' noise and the
// measurer's smoothing, in the default modes (100Hz 5V 2.5mA) unless others are given. The
// same seed gives the same boards.

#include <cstdint>
#include <string>
#include <vector>

#include "core/elements/board.h"
#include "core/elements/measurement_settings.h"
#include "platform/devicesim/device_table.h"

namespace tarvel::test {

// One pin of the board: its part, nominal value (ohms, farads or forward volts) and
// tolerance (a share of the value, or volts for a diode's knee).
struct BoardPart {
    std::string name;
    platform::devicesim::ComponentKind kind;
    double nominal;
    double tolerance;
};

// Two resistors (±2 %), two capacitors (±5 %), two junctions (±0.02 V), a pin that is open
// and one shorted to ground.
const std::vector<BoardPart>& board_parts();

// A part's value as a fault changes it: a factor for resistors and capacitors, volts added
// to a knee.
struct Fault {
    std::size_t pin;  // into board_parts()
    double change;
};

class GoodBoards {
  public:
    explicit GoodBoards(std::uint64_t seed);
    GoodBoards(std::uint64_t seed, const core::MeasurementSettings& settings);

    // The next board: its parts drawn within tolerance, then the fault applied. As a reference
    // plan its curves are reference measurements, else test measurements.
    core::Board next(bool as_reference, const std::vector<Fault>& faults = {});

  private:
    std::uint64_t seed_;
    core::MeasurementSettings settings_;
    std::uint64_t boards_ = 0;
};

}  // namespace tarvel::test
